// Every feature at once on 16 Jericho2 FAPs, small and large, configured as a site runs it before the agent starts
// (see `Bench::SiteSwitch`): its starts, a FAP that leaves and returns, one change of each feature, its memory, and
// the S-channel commands that a cold start of each feature sends for each chip entry that it leaves written.
//
// A feature joins by its flag in `Bench::Feature`, its share of `Bench::SiteSwitch::configure`, a change of its own
// registered below with `siteChange` and its ratio, and a line of `commandCounts`. An event that changes no
// configuration, such as a parity report of one block, is measured the way `siteFapLeavesAndReturns` is.

#include "bench/Bench.h"
#include "bench/Switches.h"
#include "sim/Chips.h"
#include "sim/Coprocessor.h"

namespace {

using Bench::Change;
using Bench::checkProgrammed;
using Bench::everyFeature;
using Bench::largeSwitch;
using Bench::SiteSwitch;
using Bench::smallSwitch;

void siteColdStart(Bench::State& state) { Bench::timeColdStarts(state, everyFeature); }
void siteRestart(Bench::State& state) { Bench::timeRestarts(state, everyFeature); }

void siteFapLeavesAndReturns(Bench::State& state) {
  Bench::timeOnSwitch(state, everyFeature, [&](SiteSwitch& sw) {
    const Sim::Coprocessor& coprocessor = sw.sw().peer<Sim::Coprocessor>();
    const U64 before = coprocessor.messagesRun();
    for (auto _ : state) {
      sw.lastFapLeavesAndReturns();
    }
    state.counters["commands"] =
        benchmark::Counter(static_cast<double>(coprocessor.messagesRun() - before), benchmark::Counter::kAvgIterations);
  });
}

/// A FAP of the Jericho3 family, which the switch lacks, arriving with ports that nothing configures, in a slot of its
/// own: the families present call for another start, so the agent starts its operations again. It leaves again,
/// untimed, which calls for another. The messages and allocations counted are the arrival's alone, and each is also
/// given over those of the switch's cold start in the same process.
void siteOtherFamilyArrives(Bench::State& state) {
  double startAllocations = 0, startCommands = 0;
  const auto start = [&](SiteSwitch& sw) {
    const std::size_t startAllocationsBefore = Bench::allocationCount();
    sw.start();
    startAllocations = static_cast<double>(Bench::allocationCount() - startAllocationsBefore);
    startCommands = static_cast<double>(sw.sw().peer<Sim::Coprocessor>().messagesRun());
  };
  const auto arrivals = [&](SiteSwitch& sw) {
    const Pelto::String name = Qel::format("Fap{}", Bench::fapCount);
    const Qel::Value fap = Qel::Value::map(
        {{"chip", Qel::Value::text("BCM88860_A0")},
         {"ports", Qel::Value::text(Qel::format("Ethernet{}/1-{}", Bench::fapCount + 1, sw.layout().portsPerFap))},
         {"slot", Qel::Value::text("Linecard3")}});
    const auto fapIs = [&](const Qel::Value& knobs) {
      sw.sw().inspector().patch("sim/switch", Qel::Value::map({{"fap", Qel::Value::map({{name, knobs}})}}));
      sw.sw().loop().advance(Bench::eventorSettleTime);
    };
    const Sim::Coprocessor& coprocessor = sw.sw().peer<Sim::Coprocessor>();
    U64 commandsBefore = coprocessor.messagesRun();
    std::size_t allocationsBefore = Bench::allocationCount();
    U64 commands = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
      fapIs(fap);
      state.PauseTiming();
      commands += coprocessor.messagesRun() - commandsBefore;
      allocations += Bench::allocationCount() - allocationsBefore;
      fapIs(Qel::Value());
      commandsBefore = coprocessor.messagesRun();
      allocationsBefore = Bench::allocationCount();
      state.ResumeTiming();
    }
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    const auto count = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["commandsOverColdStart"] = static_cast<double>(commands) / count / startCommands;
    state.counters["allocationsOverColdStart"] = static_cast<double>(allocations) / count / startAllocations;
  };
  Bench::timeOnSwitch(state, everyFeature, arrivals, start);
}

/// A parity error in the IPPE block of the last FAP, which holds the RX port-mirror profiles: the agent writes again
/// those of every source port of the FAP, walking the queued requests of every port of the switch, then every RX
/// profile that it wrote on the FAP, from the record of the port mirror tables. Of the blocks that the agent keeps
/// something in, it is the one whose rewrite grows with the ports. The last FAP has no mirror target, so that its
/// sources grow with the ports as the switch does. Beside the messages, the entries that they write, each counted once,
/// and the one over the other: a report that writes its entries more often than it must shows there on either switch.
void siteParityReport(Bench::State& state) {
  constexpr int ippeBlock = 239;
  Bench::timeOnSwitch(state, everyFeature, [&](SiteSwitch& sw) {
    Sim::Coprocessor& coprocessor = sw.sw().peer<Sim::Coprocessor>();
    const U64 before = coprocessor.messagesRun();
    for (auto _ : state) {
      sw.parityReported(ippeBlock);
    }
    const U64 commands = coprocessor.messagesRun() - before;
    // Every report writes the same entries: they are counted in one more after the timed ones, for keeping them would
    // weigh on the time of a report.
    coprocessor.countEntriesWritten();
    sw.parityReported(ippeBlock);
    const auto entries = static_cast<double>(coprocessor.entriesWritten());
    if (commands == 0 || entries == 0) {
      state.SkipWithError("the parity report wrote nothing");
    }
    const auto reports = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
    state.counters["entries"] = entries;
    state.counters["commandsPerEntry"] = static_cast<double>(commands) / reports / entries;
  });
}

/// One change of a feature, made and undone in turn.
Bench::Side siteChange(const char* name, Change change) {
  return {Qel::format("siteChange/{}", name),
          [change](Bench::State& state) { Bench::timeChanges(state, everyFeature, change); },
          {smallSwitch, largeSwitch}};
}

const Bench::Side sides[] = {
    {"siteColdStart", siteColdStart, {smallSwitch, largeSwitch}},
    {"siteRestart", siteRestart, {smallSwitch, largeSwitch}},
    {"siteFapLeavesAndReturns", siteFapLeavesAndReturns, {smallSwitch, largeSwitch}},
    {"siteOtherFamilyArrives", siteOtherFamilyArrives, {largeSwitch}},
    {"siteParityReport", siteParityReport, {smallSwitch, largeSwitch}},
    siteChange("mirrorSource", &SiteSwitch::mirrorSourceLeaves),
    siteChange("sampledPort", &SiteSwitch::sampledPortLeaves),
    siteChange("egressSampledPort", &SiteSwitch::egressSampledPortLeaves),
    siteChange("collectorVrf", &SiteSwitch::collectorMovesVrf),
    siteChange("postcardBinding", &SiteSwitch::postcardPortRebound),
    siteChange("tapTunnelMember", &SiteSwitch::tapTunnelMemberJoins),
    siteChange("mvGreMapping", &SiteSwitch::mvGreMappingChanges),
};

/// The large switch in a process of its own: its peak memory, and the heap that 10,000 changes leave behind, each
/// feature's change made and undone in turn.
void siteLargeSwitchMemory(benchmark::State& state) {
  Bench::measureLargeSwitchMemory(
      state, everyFeature,
      {&SiteSwitch::mirrorSourceLeaves, &SiteSwitch::sampledPortLeaves, &SiteSwitch::postcardPortRebound,
       &SiteSwitch::tapTunnelMemberJoins, &SiteSwitch::mvGreMappingChanges, &SiteSwitch::egressSampledPortLeaves,
       &SiteSwitch::collectorMovesVrf});
}
BENCHMARK(siteLargeSwitchMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A cold start of a switch with only the given features configured: the S-channel messages sent, and the chip
/// entries that the start left written, over which the one is counted per the other.
void siteCommands(benchmark::State& state, unsigned features) {
  for (auto _ : state) {
    SiteSwitch sw(static_cast<int>(state.range(0)), features);
    const auto entriesBefore = static_cast<double>(sw.sw().peer<Sim::Chips>().entryCount());
    sw.start();
    checkProgrammed(state, sw);
    const auto commands = static_cast<double>(sw.sw().peer<Sim::Coprocessor>().messagesRun());
    const double entries = static_cast<double>(sw.sw().peer<Sim::Chips>().entryCount()) - entriesBefore;
    state.counters["commands"] = commands;
    state.counters["entries"] = entries;
    state.counters["commandsPerEntry"] = commands / std::max(entries, 1.0);
  }
}

/// Each feature alone, and the agent with nothing to do, whose commands every other line includes; with the most that
/// a start of the large switch may send for each chip entry that the feature writes beyond those of nothing.
struct CommandCount {
  const char* name;
  unsigned features;
  double perEntry = 1.5;
};
constexpr CommandCount commandCounts[] = {
    {"nothing", 0},
    {"tap", Bench::tap},
    {"tapWithTunnels", Bench::tap | Bench::tapTunnels},
    // A start resets the mirror profiles of every port that no source claims, with a session or without, which a
    // source removed while the agent was down leaves behind: the RX profiles of eight VLAN indexes are 0, as the chips
    // hold them after a reset, and count as no entry. Nothing sends them too, so they are no part of what lies beyond.
    {"mirroring", Bench::mirroring},
    {"softwareSflow", Bench::softwareSflow},
    // Each sampled port is given the egress profile 0, which the chips hold from reset and count as no entry, but a
    // restart cannot know that they hold: 128 of the 192 messages.
    {"egressSflow", Bench::egressSflow, 1.8},
    {"acceleratedSflow", Bench::acceleratedSflow},
    // Each TCAM entry block of the policies has its key and each action bank written in a message of its own, in
    // blocks of one or two entries, and some of those banks hold zero, which counts as no entry.
    {"postcard", Bench::postcard, 2},
    {"mvGre", Bench::mvGre},
    {"everyFeature", everyFeature},
};
const bool registered = [] {
  for (const auto& [name, features, perEntry] : commandCounts) {
    benchmark::RegisterBenchmark(Qel::format("siteCommands/{}", name).c_str(), siteCommands, features)
        ->Arg(smallSwitch)
        ->Arg(largeSwitch)
        ->Iterations(1);
  }
  return true;
}();

const auto large = Qel::format("/{}", largeSwitch);
const auto small = Qel::format("/{}", smallSwitch);

Bench::Ratio scaled(const char* what, const Pelto::String& benchmark, double limit) {
  return {Qel::format("Every feature: {}, 2,048 ports over 128", what), benchmark + large, benchmark + small, limit};
}

const Bench::Ratio ratios[] = {
    scaled("cold start to programmed chips", "siteColdStart", 24),
    scaled("restart", "siteRestart", 24),
    scaled("the last FAP leaves and returns", "siteFapLeavesAndReturns", 24),
    // A FAP that comes back is programmed afresh, but no more than the whole switch at a start.
    {"Every feature: the last FAP leaves and returns, over a cold start, 2,048 ports",
     "siteFapLeavesAndReturns" + large, "siteColdStart" + large, 1.5},
    // The agent takes its operations down and starts them again. Its time over a start's follows the caches and the
    // allocator's heap as the teardown leaves it, and so the machine's load; the verdict is by the work, below.
    {"Every feature: a FAP of a family that the switch lacked arrives, over a cold start, 2,048 ports",
     "siteOtherFamilyArrives" + large, "siteColdStart" + large, std::nullopt},
    scaled("a parity report of one block", "siteParityReport", 24),
    scaled("a mirror source leaves or returns", "siteChange/mirrorSource", 2),
    scaled("a port stops or starts being sampled", "siteChange/sampledPort", 2),
    scaled("a port starts or stops egress sampling", "siteChange/egressSampledPort", 2),
    // Through the collectors' UDP sessions and tunnels on every FAP, never the ports: the same instructions on both
    // switches but for 7 %, in every run. A move that cost twice as much on the large switch comes out at about 2.15,
    // too close to 2 to tell; 1.6 leaves 40 % over the 1.06 to 1.14 found for the cache misses of the larger tables.
    scaled("a collector moves to another VRF", "siteChange/collectorVrf", 1.6),
    scaled("a port is bound to the other postcard policy", "siteChange/postcardBinding", 2),
    scaled("a tap tunnel member joins or leaves", "siteChange/tapTunnelMember", 2),
    scaled("an MvGre mapping changes its VLAN", "siteChange/mvGreMapping", 2),
};
const Bench::Ceiling ceilings[] = {
    {"Every feature: peak memory of the large switch, MB", "siteLargeSwitchMemory", "peakMB", 150},
    {"Every feature: heap left behind by 10,000 changes, kB", "siteLargeSwitchMemory", "growthKB", 0},
    {"Every feature: S-channel messages of the last FAP leaving and returning, 2,048 ports",
     "siteFapLeavesAndReturns" + large, "commands", 250'000},
    // A family's arrival is one start of the switch's operations after their teardown, which sends nothing and frees
    // what it allocated: no more than a cold start of the same switch, with a quarter left for the new FAP, which
    // nothing configures. A second start in the arrival would come to nearly twice.
    {"Every feature: S-channel messages of a family's FAP arriving, over a cold start's, 2,048 ports",
     "siteOtherFamilyArrives" + large, "commandsOverColdStart", 1.25},
    {"Every feature: allocations of a family's FAP arriving, over a cold start's, 2,048 ports",
     "siteOtherFamilyArrives" + large, "allocationsOverColdStart", 1.25},
    // A parity report writes each entry of the block that the agent keeps once, from the record of the port mirror
    // tables, and the queued RX sources' entries again before it: one message for each entry, and the sources' share
    // of the FAP's places once more. A report that writes every entry twice comes to twice that.
    {"Every feature: S-channel commands per chip entry written by a parity report of one block, 128 ports",
     "siteParityReport" + small, "commandsPerEntry", 1.5},
    {"Every feature: S-channel commands per chip entry written by a parity report of one block, 2,048 ports",
     "siteParityReport" + large, "commandsPerEntry", 1.5},
};

std::vector<Bench::Figure> commandFigures() {
  std::vector<Bench::Figure> figures;
  for (const auto& [feature, features, perEntry] : commandCounts) {
    for (const int ports : {smallSwitch, largeSwitch}) {
      figures.emplace_back(
          Qel::format("S-channel commands per chip entry at a cold start: {}, {} ports", feature, ports),
          Qel::format("siteCommands/{}/{}", feature, ports), "commandsPerEntry");
    }
  }
  return figures;
}
const std::vector<Bench::Figure> figures = commandFigures();

std::vector<Bench::Increment> featureCommands() {
  std::vector<Bench::Increment> increments;
  for (const auto& [feature, features, perEntry] : commandCounts) {
    if (features == 0) {
      continue;
    }
    for (const int ports : {smallSwitch, largeSwitch}) {
      increments.emplace_back(
          Qel::format("S-channel commands per chip entry beyond nothing: {}, {} ports", feature, ports),
          Qel::format("siteCommands/{}/{}", feature, ports), Qel::format("siteCommands/nothing/{}", ports), "commands",
          "entries", ports == largeSwitch ? std::optional(perEntry) : std::nullopt);
    }
  }
  return increments;
}
const std::vector<Bench::Increment> increments = featureCommands();

}  // namespace
