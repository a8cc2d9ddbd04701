#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Bench {

/// How often `operator new` has been called so far.
std::size_t allocationCount();
/// How many bytes that `operator new` handed out are still in use.
std::size_t liveBytes();

/// Reports the allocations per iteration of a benchmark that runs during its lifetime.
class CountAllocations {
 public:
  explicit CountAllocations(benchmark::State& state) : state_(state) {}
  ~CountAllocations() {
    const auto count = static_cast<double>(allocationCount() - before_);
    state_.counters["allocations"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  std::size_t before_ = allocationCount();
};

/// Builds a switch in a process of its own and runs `changes` changes on it, for the counters "peakMB", its peak
/// resident memory, and "growthKB", the heap still in use after the changes beyond what was in use before them.
/// `build` makes the switch and brings it up, and returns the cycle, or nothing if the start did not reach the chips.
/// The cycle makes a fixed set of changes, each undone within the set, and
/// returns how many it made. What the first cycle builds for good is counted before. The peak counts from the fork on,
/// after the free heap that this process keeps from earlier benchmarks has gone back to the system.
void measureMemory(benchmark::State& state, int changes, const std::function<std::function<int()>()>& build);

/// How often a benchmark runs whose ratio has a narrow margin, for its best time: on a machine that others share, one
/// run in a few is slowed by a tenth or more, as much as the margin.
constexpr int repetitions = 5;

/// A figure for the closing table: the best time of benchmark `measured` over that of `baseline`, both of this run.
struct Ratio {
  Ratio(std::string what, std::string measured, std::string baseline, double limit);
};

/// A figure for the closing table: the highest value of a counter of benchmark `benchmark`, which must not pass
/// `limit`.
struct Ceiling {
  Ceiling(std::string what, std::string benchmark, std::string counter, double limit);
};

/// A figure for the closing table that has no limit yet.
struct Figure {
  Figure(std::string what, std::string benchmark, std::string counter);
};

/// A figure for the closing table: what counter `counter` of benchmark `benchmark` adds to that of `baseline`, for
/// each unit that counter `per` adds; it must not pass `limit`, if there is one.
struct Increment {
  Increment(std::string what, std::string benchmark, std::string baseline, std::string counter, std::string per,
            std::optional<double> limit);
};

}  // namespace Bench
