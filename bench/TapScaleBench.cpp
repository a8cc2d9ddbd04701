// TAP aggregation on 16 Jericho2 FAPs, small and large: half the ports are tap ports, the others form tool groups of
// four, and each group is fed by four tap ports. The switch and its configuration exist before the agent starts.

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

using Bench::largeSwitch;
using Bench::SiteSwitch;
using Bench::smallSwitch;

constexpr unsigned tapAlone = Bench::tap | Bench::tapOnEveryPort;

void tapColdStart(Bench::State& state) { Bench::timeColdStarts(state, tapAlone); }
void tapRestart(Bench::State& state) { Bench::timeRestarts(state, tapAlone); }
void tapPortMoves(Bench::State& state) { Bench::timeChanges(state, tapAlone, &SiteSwitch::moveTapPort); }
void toolPortJoins(Bench::State& state) { Bench::timeChanges(state, tapAlone, &SiteSwitch::toolPortJoins); }
const Bench::Side sides[] = {{"tapColdStart", tapColdStart, {smallSwitch, largeSwitch}},
                             {"tapRestart", tapRestart, {smallSwitch, largeSwitch}},
                             {"tapPortMoves", tapPortMoves, {smallSwitch, largeSwitch}},
                             {"toolPortJoins", toolPortJoins, {smallSwitch, largeSwitch}}};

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
    // 13 % more instructions on the large switch, 1.08 to 1.16 found; a join that cost twice as much there comes out
    // at 2.3.
    {"A tool port joins a group, 2,048 ports over 128", "toolPortJoins" + large, "toolPortJoins" + small, 2},
};
const Bench::Ceiling ceilings[] = {
    {"Peak memory of the large switch, MB", "tapLargeSwitchMemory", "peakMB", 150},
    {"Heap left behind by 10,000 changes, kB", "tapLargeSwitchMemory", "growthKB", 0},
};

}  // namespace
