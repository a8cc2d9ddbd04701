// TAP aggregation on 16 Jericho2 FAPs, small and large: half the ports are tap ports, the others form tool groups of
// four, and each group is fed by four tap ports. The switch and its configuration exist before the agent starts.

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

using Bench::largeSwitch;
using Bench::smallSwitch;

using Bench::SiteSwitch;

void checkProgrammed(benchmark::State& state, SiteSwitch& sw) {
  if (!sw.missing().empty()) {
    state.SkipWithError("not every group has its multicast group");
  }
}

void tapColdStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto sw = std::make_unique<SiteSwitch>(static_cast<int>(state.range(0)), Bench::tap | Bench::tapOnEveryPort);
    state.ResumeTiming();
    sw->start();
    state.PauseTiming();
    checkProgrammed(state, *sw);
    sw.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(tapColdStart)->Arg(smallSwitch)->Arg(largeSwitch)->Unit(benchmark::kMillisecond);

void tapRestart(benchmark::State& state) {
  SiteSwitch sw(static_cast<int>(state.range(0)), Bench::tap | Bench::tapOnEveryPort);
  sw.start();
  for (auto _ : state) {
    sw.restart();
  }
  checkProgrammed(state, sw);
}
BENCHMARK(tapRestart)->Arg(smallSwitch)->Arg(largeSwitch)->Unit(benchmark::kMillisecond);

void tapPortMoves(benchmark::State& state) {
  SiteSwitch sw(static_cast<int>(state.range(0)), Bench::tap | Bench::tapOnEveryPort);
  sw.start();
  bool away = false;
  for (auto _ : state) {
    sw.moveTapPort(away = !away);
  }
  sw.moveTapPort(false);
  checkProgrammed(state, sw);
}
BENCHMARK(tapPortMoves)->Arg(smallSwitch)->Arg(largeSwitch);

void toolPortJoins(benchmark::State& state) {
  SiteSwitch sw(static_cast<int>(state.range(0)), Bench::tap | Bench::tapOnEveryPort);
  sw.start();
  bool joins = false;
  for (auto _ : state) {
    sw.toolPortJoins(joins = !joins);
  }
  sw.toolPortJoins(false);
  checkProgrammed(state, sw);
}
BENCHMARK(toolPortJoins)->Arg(smallSwitch)->Arg(largeSwitch);

/// The large switch in a process of its own: its peak memory, and the heap that 10,000 changes leave behind, each
/// change undone by the next.
void tapLargeSwitchMemory(benchmark::State& state) {
  std::unique_ptr<SiteSwitch> sw;
  Bench::measureMemory(state, 10'000, [&sw]() -> std::function<int()> {
    sw = std::make_unique<SiteSwitch>(largeSwitch, Bench::tap | Bench::tapOnEveryPort);
    sw->start();
    if (!sw->missing().empty()) {
      return {};
    }
    return [&sw] {
      sw->moveTapPort(true), sw->moveTapPort(false), sw->toolPortJoins(true), sw->toolPortJoins(false);
      return 4;
    };
  });
}
BENCHMARK(tapLargeSwitchMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

const auto large = Qel::format("/{}", largeSwitch);
const auto small = Qel::format("/{}", smallSwitch);
const Bench::Ratio ratios[] = {
    {"TAP cold start to programmed chips, 2,048 ports over 128", "tapColdStart" + large, "tapColdStart" + small, 24},
    {"TAP restart, 2,048 ports over 128", "tapRestart" + large, "tapRestart" + small, 24},
    {"A tap port moves to another group, 2,048 ports over 128", "tapPortMoves" + large, "tapPortMoves" + small, 2},
    {"A tool port joins a group, 2,048 ports over 128", "toolPortJoins" + large, "toolPortJoins" + small, 2},
};
const Bench::Ceiling ceilings[] = {
    {"Peak memory of the large switch, MB", "tapLargeSwitchMemory", "peakMB", 150},
    {"Heap left behind by 10,000 changes, kB", "tapLargeSwitchMemory", "growthKB", 0},
};

}  // namespace
