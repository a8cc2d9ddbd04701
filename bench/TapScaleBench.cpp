// TAP aggregation on 16 Jericho2 FAPs, small and large: half the ports are tap ports, the others form tool groups of
// four, and each group is fed by four tap ports. The switch and its configuration exist before the agent starts.

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

using Bench::largeSwitch;
using Bench::SiteSwitch;
using Bench::smallSwitch;

constexpr unsigned tapAlone = Bench::tap | Bench::tapOnEveryPort;

void tapColdStart(benchmark::State& state) { Bench::timeColdStarts(state, tapAlone); }
BENCHMARK(tapColdStart)->Arg(smallSwitch)->Arg(largeSwitch)->Unit(benchmark::kMillisecond);

void tapRestart(benchmark::State& state) { Bench::timeRestarts(state, tapAlone); }
BENCHMARK(tapRestart)->Arg(smallSwitch)->Arg(largeSwitch)->Unit(benchmark::kMillisecond);

void tapPortMoves(benchmark::State& state) { Bench::timeChanges(state, tapAlone, &SiteSwitch::moveTapPort); }
BENCHMARK(tapPortMoves)->Arg(smallSwitch)->Arg(largeSwitch);

void toolPortJoins(benchmark::State& state) { Bench::timeChanges(state, tapAlone, &SiteSwitch::toolPortJoins); }
BENCHMARK(toolPortJoins)->Arg(smallSwitch)->Arg(largeSwitch);

/// The large switch in a process of its own: its peak memory, and the heap that 10,000 changes leave behind, each
/// change undone by the next.
void tapLargeSwitchMemory(benchmark::State& state) {
  Bench::measureLargeSwitchMemory(state, tapAlone, {&SiteSwitch::moveTapPort, &SiteSwitch::toolPortJoins});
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
