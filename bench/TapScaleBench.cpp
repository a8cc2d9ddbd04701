// TAP aggregation on 16 Jericho2 FAPs, small and large: half the ports are tap ports, the others form tool groups of
// four, and each group is fed by four tap ports. The switch and its configuration exist before the agent starts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/Bench.h"
#include "bench/Switches.h"

namespace {

constexpr int portsPerGroup = 4;
constexpr int smallSwitch = 128;
constexpr int largeSwitch = 2048;
/// Long enough for every peer to answer and for the agent's timers to have run once.
constexpr Qel::Seconds settleTime{3};

using Bench::fapCount;

/// The ports of the configuration, with the tap and tool ports of each group side by side on a FAP.
struct Layout {
  explicit Layout(int ports) {
    const int perFap = ports / fapCount;
    for (int fap = 0; fap < fapCount; ++fap) {
      for (int port = 0; port < perFap; ++port) {
        auto& list = port < perFap / 2 ? tapPorts : toolPorts;
        list.push_back(Qel::format("Ethernet{}/{}", fap + 1, port + 1));
      }
    }
  }
  std::size_t groupCount() const { return toolPorts.size() / portsPerGroup; }
  static Pelto::String groupName(std::size_t group) { return Qel::format("g{}", group); }
  static std::size_t groupOf(std::size_t port) { return port / portsPerGroup; }

  std::vector<Pelto::String> tapPorts;
  std::vector<Pelto::String> toolPorts;
};

Qel::Value groupList(std::vector<std::size_t> groups) {
  std::vector<Qel::Value> names;
  for (const std::size_t group : groups) {
    names.push_back(Qel::Value::text(Layout::groupName(group)));
  }
  return Qel::Value::list(std::move(names));
}

Qel::Value portGroups(const Pelto::String& port, const char* attribute, std::vector<std::size_t> groups) {
  return Qel::Value::map({{port, Qel::Value::map({{attribute, groupList(std::move(groups))}})}});
}

/// A switch with its configuration, and no agent yet.
class ConfiguredSwitch {
 public:
  explicit ConfiguredSwitch(int ports) : layout_(ports), sw_(Bench::jericho2Switch(ports)) {
    sw_.inspector().patch("tapagg/cliconfig", Qel::Value::map({{"mode", Qel::Value::number("1")}}));
    std::vector<Qel::Value::Member> tap, tool;
    for (std::size_t port = 0; port < layout_.tapPorts.size(); ++port) {
      tap.emplace_back(layout_.tapPorts[port], groupsOf("tapGroup", Layout::groupOf(port)));
      tool.emplace_back(layout_.toolPorts[port], groupsOf("toolGroup", Layout::groupOf(port)));
    }
    sw_.inspector().patch("tapagg/hwconfig", Qel::Value::map({{"tapPort", Qel::Value::map(std::move(tap))},
                                                              {"toolPort", Qel::Value::map(std::move(tool))}}));
    sw_.loop().settle();
  }

  void start() {
    sw_.startAgent();
    sw_.loop().advance(settleTime);
  }
  void restart() {
    sw_.killAgent();
    start();
  }

  /// Moves the first tap port to the second group, or back.
  void moveTapPort(bool away) { hwconfig("tapPort", portGroups(layout_.tapPorts[0], "tapGroup", {away ? 1u : 0u})); }
  /// Adds the first tool port to the second group, or takes it out again.
  void toolPortJoins(bool joins) {
    hwconfig("toolPort", portGroups(layout_.toolPorts[0], "toolGroup",
                                    joins ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{0}));
  }

  /// Whether every group has its multicast group, so that the start reached the chips.
  std::size_t multicastGroupCount() {
    const Qel::Value multicast = sw_.inspector().read("sim/multicast");
    const Qel::Value* groups = multicast.find("group");
    return groups && groups->isMap() ? groups->asMap().size() : 0;
  }
  std::size_t groupCount() const { return layout_.groupCount(); }

 private:
  static Qel::Value groupsOf(const char* attribute, std::size_t group) {
    return Qel::Value::map({{attribute, groupList({group})}});
  }
  void hwconfig(const char* collection, Qel::Value ports) {
    sw_.inspector().patch("tapagg/hwconfig", Qel::Value::map({{collection, std::move(ports)}}));
    sw_.loop().settle();
  }

  Layout layout_;
  Sim::Switch sw_;
};

void checkProgrammed(benchmark::State& state, ConfiguredSwitch& sw) {
  if (sw.multicastGroupCount() != sw.groupCount()) {
    state.SkipWithError("not every group has its multicast group");
  }
}

void tapColdStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto sw = std::make_unique<ConfiguredSwitch>(static_cast<int>(state.range(0)));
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
  ConfiguredSwitch sw(static_cast<int>(state.range(0)));
  sw.start();
  for (auto _ : state) {
    sw.restart();
  }
  checkProgrammed(state, sw);
}
BENCHMARK(tapRestart)->Arg(smallSwitch)->Arg(largeSwitch)->Unit(benchmark::kMillisecond);

void tapPortMoves(benchmark::State& state) {
  ConfiguredSwitch sw(static_cast<int>(state.range(0)));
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
  ConfiguredSwitch sw(static_cast<int>(state.range(0)));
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
  constexpr int changes = 10'000;
  for (auto _ : state) {
    int growth[2];
    if (pipe(growth) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      ConfiguredSwitch sw(largeSwitch);
      sw.start();
      const auto cycle = [&sw] {
        sw.moveTapPort(true), sw.moveTapPort(false), sw.toolPortJoins(true), sw.toolPortJoins(false);
      };
      // What the first cycle builds for good is counted before.
      cycle();
      const std::size_t before = Bench::liveBytes();
      for (int change = 0; change < changes; change += 4) {
        cycle();
      }
      const auto grown = static_cast<double>(Bench::liveBytes()) - static_cast<double>(before);
      (void)!write(growth[1], &grown, sizeof grown);
      _exit(0);
    }
    close(growth[1]);
    double grown = 0;
    const bool told = read(growth[0], &grown, sizeof grown) == sizeof grown;
    close(growth[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the switch's process failed");
      return;
    }
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["growthKB"] = grown / 1024.0;
  }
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
