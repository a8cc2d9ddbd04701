/*
 * Each iteration forks a child that builds the switch, runs the cycles and sends one `Outcome`
 * through a pipe as raw bytes. The parent reads it, reaps the child and sets the counters. A short
 * read or a nonzero exit fails the benchmark.
 */
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/Bench.h"

namespace {

/// What the child process tells: the heap that the changes left behind, and the peak of its resident memory.
struct Outcome {
  double grownBytes = 0;
  double peakKb = 0;
};

/// Forgets the peak resident memory so far, so that the next reading counts from now on.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double peakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // From `VmHWM:   20480 kB`, `stod` takes 20480 and stops at the blank.
    if (line.starts_with("VmHWM:")) {
      return std::stod(line.substr(line.find_first_of("0123456789")));
    }
  }
  return 0;
}

}  // namespace

void Bench::measureMemory(benchmark::State& state, int changes, const std::function<std::function<int()>()>& build) {
  for (auto _ : state) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      malloc_trim(0);
      resetPeak();
      const std::function<int()> cycle = build();
      if (!cycle) {
        // `_exit` skips the exit handlers and stream buffers inherited from the parent.
        _exit(1);
      }
      cycle();
      const std::size_t before = liveBytes();
      // Whole cycles only: 10,000 changes at 14 a cycle make 715 cycles, 10,010 changes.
      for (int change = 0; change < changes;) {
        change += cycle();
      }
      // Converted before subtracting, since a shrunken heap would wrap around in `std::size_t`.
      const Outcome outcome{static_cast<double>(liveBytes()) - static_cast<double>(before), peakKb()};
      (void)!write(pipeEnds[1], &outcome, sizeof outcome);
      _exit(0);
    }
    // With this end open, the read would never see the end of file if the child died silently.
    close(pipeEnds[1]);
    Outcome outcome;
    const bool told = read(pipeEnds[0], &outcome, sizeof outcome) == sizeof outcome;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the switch's process failed, or its start did not reach the chips");
      return;
    }
    state.counters["peakMB"] = outcome.peakKb / 1024.0;
    state.counters["growthKB"] = outcome.grownBytes / 1024.0;
  }
}
