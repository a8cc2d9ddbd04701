// Random sequences of configuration, switch and peer events, ending in a healthy, unconfigured switch that must hold
// nothing of TAP aggregation or mirroring any more.
//
// Each sequence runs in a child process, so that a fatal assertion ends only that sequence; the parent then prints the
// steps up to the one that failed as a scenario, which `duve-host run` replays.
//
//   DUVE_FAULTS_SEED=n     run the sequence of that seed only, on every switch
//   DUVE_FAULTS_STEPS=n    the length of a sequence (default 60)
//   DUVE_FAULTS_RUNS=n     how many seeds each switch gets (default 40)

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

#include "tests/support/Fixtures.h"

namespace {

/// A switch to run on. The FAPs before `firstLeaving` stay for good, one of each family; the others come and go.
struct SwitchKind {
  std::string name;
  std::vector<std::string> chips;
  std::size_t firstLeaving;
};

const std::vector<SwitchKind> switchKinds{
    {"Jericho", {"Jericho", "Jericho"}, 1},
    {"Jericho2", {"BCM88690_B0", "BCM88800_A0", "BCM88690_B0"}, 1},
    {"Jericho3", {"BCM88860_A0", "BCM88870_A0"}, 1},
    {"JerichoWithJericho2", {"Jericho", "BCM88690_B0", "BCM88690_B0"}, 2},
    {"Jericho2WithJericho3", {"BCM88690_B0", "BCM88860_A0", "BCM88480_A0", "BCM88870_A0"}, 2},
};

constexpr int portsPerFap = 8;
/// Of each FAP's ports, those that configuration names; the others stay idle.
constexpr int configuredPortsPerFap = 5;
constexpr int lagCount = 3;
const std::vector<std::string> groupNames{"a", "b", "c"};
const std::vector<std::string> nexthopGroupNames{"N", "M", "L"};
/// Mirror sessions, each under a fixed id.
constexpr int mirrorSessionCount = 3;

std::string fapName(std::size_t fap) { return "Fap" + std::to_string(fap); }

std::string fapPorts(std::size_t fap) {
  const int first = static_cast<int>(fap) * portsPerFap + 1;
  return "Ethernet" + std::to_string(first) + "-" + std::to_string(first + portsPerFap - 1);
}

std::string fapsYaml(const SwitchKind& kind) {
  std::string yaml = "[";
  for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
    yaml += (fap ? ", " : "") +
            fmt::format("{{name: {}, chip: {}, ports: {}}}", fapName(fap), kind.chips[fap], fapPorts(fap));
  }
  return yaml + "]";
}

// What every sequence starts from: policies that bindings can name, and the TAP mode.
const std::string initialState = R"({
  tapagg/cliconfig: {mode: 1},
  sim/nexthopGroup: {group: {
    N: {nhgType: 2, via: [{l2Intf: Ethernet2, outlif: 100}]},
    M: {nhgType: 2, via: [{outlif: 5}, {l2Intf: Ethernet10, outlif: 200}, {l2Intf: Ethernet3, outlif: 201}]},
    L: {nhgType: 10, via: [{l2Intf: Ethernet11, outlif: 300}]}}},
  tapagg/pmapconfig: {pmapType: {pmap: {P: {currCfg: {classAction: {C: {policyAction: {
    26: {_type: PolicyMap::ActionSet, namedActionSet: {x: {}}}}}}}}}}},
  trafficPolicies/input/cli: {pmapType: {pmap: {T: {currCfg: {classAction: {C: {policyAction: {
    10: {_type: PolicyMap::SetIdentityTag, identityTag: {outer: 5}},
    26: {_type: PolicyMap::ActionSet, namedActionSet: {x: {}}}}}}}}}}}
})";

/// Makes the steps of one sequence. It keeps only what it needs to make sense: which FAPs are away.
class SequenceMaker {
 public:
  SequenceMaker(const SwitchKind& kind, std::uint32_t seed) : kind_(kind), random_(seed) {
    away_.assign(kind.chips.size(), false);
  }

  std::vector<std::string> make(int length) {
    std::vector<std::string> steps;
    for (int i = 0; i < length; ++i) {
      steps.push_back(next());
    }
    return steps;
  }

  /// Brings back every FAP, heals the peers, removes all configuration and lets the agent settle.
  std::vector<std::string> ending() const {
    std::vector<std::string> steps;
    for (std::size_t fap = kind_.firstLeaving; fap < kind_.chips.size(); ++fap) {
      if (away_[fap]) {
        steps.push_back(fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {{chip: {}, ports: {}}}}}}}}}}}", fapName(fap),
                                    kind_.chips[fap], fapPorts(fap)));
      }
    }
    // Every service that a sequence may hold, fail or fill is healthy again: one that still holds its answers keeps
    // what it last gave, a recirculation grant say.
    std::string heal = "{patch: {";
    for (const std::string& peer : peers) {
      heal += peer + ": " + healthy + ", ";
    }
    steps.push_back(heal + "sim/coprocessor: {hold: false, attached: true}}}");
    steps.push_back(
        "{patch: {tapagg/hwconfig: {tapPort: null, toolPort: null}, tapagg/intfconfig: {intf: null},"
        " trafficPolicies/intf/input/ivrel: {intf: null},"
        " tapagg/pmapgroupconfig: {entityPtr: {DuveAcl: {tapAggInternalGroupMap: null, tapAggInternalNexthopGroupMap: "
        "null},"
        " DuveIvrel: {tapAggInternalGroupMap: null, tapAggInternalNexthopGroupMap: null}}},"
        " tapagg/pmapconfig: {pmapType: {pmap: null}}, trafficPolicies/input/cli: {pmapType: {pmap: null}},"
        " tapagg/cliconfig: {mode: 0},"
        " mirroring/hwconfig: {session: null}, interface/input/forwardingmodel/mirroring: {intfForwardingModel: "
        "null}}}");
    steps.push_back("{wait: 15}");
    std::string expectation =
        "{expect: {hardware/duve/mivo: {active: false, destination: null, recircPortMap: null, toolPortToOutLifMap: "
        "null, mirrorRecircPortMap: null, mirrorMultiDestinationMap: null},"
        " sim/multicast: {group: null},"
        " hardware/duve/system/recirc/duveMivoRequest: {client: {tap-aggregation: {request: null}, mirroring: "
        "{request: "
        "null}}},"
        " hardware/duve/tunnel/tapagg: {groupIdOutlifMap: null}";
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (kind_.chips[fap] != "Jericho") {
        expectation += ", sim/tcam/" + fapName(fap) + ": {entry: null}";
      }
    }
    steps.push_back(expectation + "}}");
    return steps;
  }

 private:
  static inline const std::string healthy = "{hold: false, fail: false, capacity: null}";
  static inline const std::vector<std::string> peers{"sim/multicast",    "sim/outlif",         "sim/tcamService",
                                                     "sim/nexthopGroup", "sim/egressResource", "sim/recirc"};

  std::size_t below(std::size_t bound) { return random_() % bound; }
  bool coin() { return below(2) == 1; }
  template <class T>
  T pick(const std::vector<T>& choices) {
    return choices[below(choices.size())];
  }

  std::string port() {
    const std::size_t fap = below(kind_.chips.size());
    return "Ethernet" + std::to_string(fap * portsPerFap + 1 + below(configuredPortsPerFap));
  }
  std::string lag() { return "Port-Channel" + std::to_string(1 + below(lagCount)); }
  std::string portOrLag() { return below(4) == 0 ? lag() : port(); }

  /// Up to two distinct group names.
  std::string groups() {
    std::vector<std::string> chosen;
    for (const std::string& name : groupNames) {
      if (below(3) == 0) {
        chosen.push_back(name);
      }
    }
    if (chosen.empty()) {
      chosen.push_back(pick(groupNames));
    }
    return fmt::format("[{}]", fmt::join(chosen, ", "));
  }

  /// A map of nexthop groups, possibly empty; a group's flag is random.
  std::string nexthopGroups() {
    std::vector<std::string> chosen;
    for (const std::string& name : nexthopGroupNames) {
      if (below(3) == 0) {
        chosen.push_back(name + ": " + (coin() ? "true" : "false"));
      }
    }
    return fmt::format("{{{}}}", fmt::join(chosen, ", "));
  }

  std::string nexthopStep() {
    const std::string group = pick(nexthopGroupNames);
    switch (below(3)) {
      case 0:
        return fmt::format("{{patch: {{sim/nexthopGroup: {{group: {{{}: {{via: [{{l2Intf: {}, outlif: {}}}]}}}}}}}}}}",
                           group, port(), 100 + below(50));
      case 1:
        return fmt::format(
            "{{patch: {{sim/nexthopGroup: {{group: {{{}: {{via: [{{l2Intf: {}, outlif: 7}}, {{l2Intf: {}, outlif: "
            "8}}]}}}}}}}}}}",
            group, port(), port());
      default: return fmt::format("{{patch: {{sim/nexthopGroup: {{group: {{{}: {{via: []}}}}}}}}}}", group);
    }
  }

  std::string mirrorSession() { return "M" + std::to_string(1 + below(mirrorSessionCount)); }

  /// A session with one to three targets, some of them LAGs, or none at all.
  std::string mirrorStep() {
    const std::string session = mirrorSession();
    switch (below(4)) {
      case 0: return fmt::format("{{patch: {{mirroring/hwconfig: {{session: {{{}: null}}}}}}}}", session);
      case 1:
        return fmt::format(
            "{{patch: {{interface/input/forwardingmodel/mirroring: {{intfForwardingModel: {{{}: {}}}}}}}}}",
            portOrLag(), coin() ? "{}" : "null");
      default: {
        std::set<std::string> targets;
        for (std::size_t count = 1 + below(3); count > 0; --count) {
          targets.insert(portOrLag());
        }
        return fmt::format("{{patch: {{mirroring/hwconfig: {{session: {{{}: {{id: {}, targetIntf: [{}]}}}}}}}}}}",
                           session, session.substr(1), fmt::join(targets, ", "));
      }
    }
  }

  std::string configStep() {
    switch (below(14)) {
      case 12:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{tapNexthopGroup: {}}}}}}}}}}}", portOrLag(),
                           nexthopGroups());
      case 13:
        return fmt::format(
            "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{{}: {{tapAggInternalNexthopGroupMap: {{{}: "
            "{}}}}}}}}}}}}}",
            coin() ? "DuveAcl" : "DuveIvrel", coin() ? "grpmap%P%C" : "grivrel%T%C",
            coin() ? fmt::format("{{nexthopGroup: {}}}", nexthopGroups()) : "null");
      case 0:
      case 1:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{tapGroup: {}}}}}}}}}}}", portOrLag(),
                           groups());
      case 10:
        return fmt::format(
            "{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {}}}}}}}}}", portOrLag(),
            pick(std::vector<const char*>{"{truncationSize: 128}", "{truncationSize: null}", "{vxlanStrip: true}",
                                          "{vxlanStrip: null, greStrip: true}", "{identityTag: {outer: 5}}",
                                          "{identityTag: null, gtpStrip: true}"}));
      case 11:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{toolPort: {{{}: {}}}}}}}}}", portOrLag(),
                           pick(std::vector<const char*>{"{truncationSize: 200}", "{truncationSize: null}",
                                                         "{idTagMode: 1}", "{idTagMode: null, mplsPop: true}",
                                                         "{removeVlans: 1}", "{removeVlans: null, mplsPop: null}"}));
      case 2:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{tapRawIntf: [{}]}}}}}}}}}}", portOrLag(),
                           port());
      case 3: return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: null}}}}}}}}", portOrLag());
      case 4:
      case 5:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{toolPort: {{{}: {{toolGroup: {}}}}}}}}}}}", portOrLag(),
                           groups());
      case 6: return fmt::format("{{patch: {{tapagg/hwconfig: {{toolPort: {{{}: null}}}}}}}}", portOrLag());
      case 7:
        return coin() ? fmt::format("{{patch: {{tapagg/intfconfig: {{intf: {{{}: {}}}}}}}}}", portOrLag(),
                                    coin() ? "P" : "null")
                      : fmt::format("{{patch: {{trafficPolicies/intf/input/ivrel: {{intf: {{{}: {}}}}}}}}}",
                                    portOrLag(), coin() ? "T" : "null");
      case 8:
        return fmt::format(
            "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{DuveAcl: {{tapAggInternalGroupMap: {{"
            "grpmap%P%C: {}, graset%P%C%x: {}}}}}}}}}}}}}",
            coin() ? fmt::format("{{tapGroup: {}}}", groups()) : "null",
            coin() ? fmt::format("{{tapRawIntf: [{}]}}", port()) : "null");
      case 9:
        return fmt::format(
            "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{DuveIvrel: {{tapAggInternalGroupMap: {{"
            "grivrel%T%C: {}, grasetTP%T%C%x: {}}}}}}}}}}}}}",
            coin() ? fmt::format("{{tapGroup: {}}}", groups()) : "null",
            coin() ? fmt::format("{{tapRawIntf: [{}, {}]}}", port(), port()) : "null");
    }
    return "{wait: 0}";
  }

  std::string lagStep() {
    std::vector<std::string> members;
    for (std::size_t count = below(3); count > 0; --count) {
      members.push_back(port());
    }
    std::ranges::sort(members);
    members.erase(std::unique(members.begin(), members.end()), members.end());
    return fmt::format("{{patch: {{sim/lag: {{member: {{{}: [{}]}}}}}}}}", lag(), fmt::join(members, ", "));
  }

  std::string fapStep() {
    const std::size_t fap = kind_.firstLeaving + below(kind_.chips.size() - kind_.firstLeaving);
    const bool leaving = !away_[fap];
    away_[fap] = leaving;
    return leaving ? fmt::format("{{patch: {{sim/switch: {{fap: {{{}: null}}}}}}}}", fapName(fap))
                   : fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {{chip: {}, ports: {}}}}}}}}}}}", fapName(fap),
                                 kind_.chips[fap], fapPorts(fap));
  }

  std::string peerStep() {
    const std::string peer = pick(peers);
    switch (below(4)) {
      case 0: return fmt::format("{{patch: {{{}: {{hold: {}}}}}}}", peer, coin());
      case 1: return fmt::format("{{patch: {{{}: {{fail: {}}}}}}}", peer, coin());
      case 2:
        return fmt::format("{{patch: {{{}: {{capacity: {}}}}}}}", peer, coin() ? std::to_string(below(3)) : "null");
      default: return fmt::format("{{patch: {{sim/coprocessor: {{hold: {}}}}}}}", coin());
    }
  }

  std::string restartStep() {
    const std::string yield = pick(std::vector<std::string>{"never", "always", std::to_string(1 + below(1000))});
    if (below(3) == 0) {
      return fmt::format("{{restart: {{sim/process: {{yield: {}}}, mirroring/hwconfig: {{session: {{{}: null}}}}}}}}",
                         yield, mirrorSession());
    }
    return coin()
               ? fmt::format("{{restart: {{sim/process: {{yield: {}}}}}}}", yield)
               : fmt::format("{{restart: {{sim/process: {{yield: {}}}, tapagg/hwconfig: {{tapPort: {{{}: null}}}}}}}}",
                             yield, portOrLag());
  }

  std::string next() {
    const std::size_t roll = below(100);
    if (roll < 37)
      return configStep();
    if (roll < 45)
      return mirrorStep();
    if (roll < 55)
      return lagStep();
    if (roll < 63)
      return fapStep();
    if (roll < 75)
      return peerStep();
    if (roll < 80)
      return fmt::format("{{patch: {{tapagg/cliconfig: {{mode: {}}}}}}}", below(4) == 0 ? 0 : 1);
    if (roll < 86)
      return restartStep();
    return fmt::format("{{wait: {}}}", below(12));
  }

  const SwitchKind& kind_;
  std::mt19937 random_;
  std::vector<bool> away_;
};

int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

/// The steps as a scenario file.
std::string scenarioText(const SwitchKind& kind, std::uint32_t seed, const std::vector<std::string>& steps) {
  std::string text =
      fmt::format("# A random sequence on a {} switch, seed {}.\nswitch:\n  faps: {}\n\nstate: {}\n\nsteps:\n",
                  kind.name, seed, fapsYaml(kind), initialState);
  for (const std::string& step : steps) {
    text += "  - " + step + "\n";
  }
  return text;
}

/// What a child process tells its parent, a byte at a time.
enum Progress : char { stepBegun = 's', groupsProgrammed = 'g' };

struct Outcome {
  std::size_t stepsBegun = 0;
  /// Whether some step left multicast groups programmed: a sequence that never does tests little.
  bool programmed = false;
  bool passed = false;
};

/// Plays `steps` in a child process; a quiet one says nothing of what fails.
Outcome playApart(const SwitchKind& kind, const std::vector<std::string>& steps, bool quiet = false) {
  int progress[2];
  EXPECT_EQ(pipe(progress), 0);
  std::cout.flush();
  const pid_t child = fork();
  if (child == 0) {
    close(progress[0]);
    if (quiet) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    const auto tell = [&](Progress what) { (void)!write(progress[1], &what, 1); };
    {
      TestSwitch sw(fapsYaml(kind));
      sw.start(initialState);
      for (const std::string& step : steps) {
        tell(stepBegun);
        sw.play("[" + step + "]");
        if (testing::Test::HasFailure()) {
          break;
        }
        const Qel::Value multicast = sw.read("sim/multicast");
        const Qel::Value* groups = multicast.find("group");
        if (groups && groups->isMap() && !groups->asMap().empty()) {
          tell(groupsProgrammed);
        }
      }
    }
    std::cout.flush();
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(progress[1]);
  Outcome outcome;
  char byte;
  while (read(progress[0], &byte, 1) == 1) {
    byte == stepBegun ? void(++outcome.stepsBegun) : void(outcome.programmed = true);
  }
  close(progress[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

void PrintTo(const SwitchKind& kind, std::ostream* out) { *out << kind.name; }

/// The shortest sequence that still fails which leaving out single steps of `steps`, a failing one, can give. Its last
/// `kept` steps, those of the ending that it reached, stay: without them it would fail only for want of the ending.
std::vector<std::string> shrink(const SwitchKind& kind, std::vector<std::string> steps, std::size_t kept) {
  for (bool shorter = true; shorter;) {
    shorter = false;
    for (std::size_t i = steps.size() - kept; i-- > 0;) {
      std::vector<std::string> candidate = steps;
      candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
      const Outcome outcome = playApart(kind, candidate, true);
      if (!outcome.passed) {
        const std::size_t firstKept = candidate.size() - kept;
        candidate.resize(outcome.stepsBegun);
        kept = candidate.size() > firstKept ? candidate.size() - firstKept : 0;
        steps = std::move(candidate);
        i = std::min(i, steps.size() - kept);
        shorter = true;
      }
    }
  }
  return steps;
}

class RandomFaults : public testing::TestWithParam<SwitchKind> {};

TEST_P(RandomFaults, TheAgentLivesAndLeavesNothingBehind) {
  const SwitchKind& kind = GetParam();
  const int length = fromEnvironment("DUVE_FAULTS_STEPS", 60);
  const int onlySeed = fromEnvironment("DUVE_FAULTS_SEED", 0);
  const int runs = onlySeed ? 1 : fromEnvironment("DUVE_FAULTS_RUNS", 40);
  int programmed = 0;
  for (int run = 0; run < runs; ++run) {
    const auto seed = static_cast<std::uint32_t>(onlySeed ? onlySeed : run + 1);
    SequenceMaker maker(kind, seed);
    std::vector<std::string> steps = maker.make(length);
    const std::vector<std::string> ending = maker.ending();
    steps.insert(steps.end(), ending.begin(), ending.end());
    const Outcome outcome = playApart(kind, steps);
    programmed += outcome.programmed;
    if (!outcome.passed) {
      const std::size_t firstOfEnding = steps.size() - ending.size();
      steps.resize(outcome.stepsBegun);
      const std::size_t reached = steps.size() > firstOfEnding ? steps.size() - firstOfEnding : 0;
      steps = shrink(kind, std::move(steps), reached);
      // Once more, to say what fails.
      playApart(kind, steps);
      ADD_FAILURE() << "this sequence fails at its last step:\n" << scenarioText(kind, seed, steps);
      return;
    }
  }
  // One sequence may well program nothing; a whole sweep that does tests little.
  if (runs > 1) {
    EXPECT_GT(programmed, 0) << "no sequence programmed a multicast group, so they test little";
  }
}

INSTANTIATE_TEST_SUITE_P(, RandomFaults, testing::ValuesIn(switchKinds),
                         [](const testing::TestParamInfo<SwitchKind>& info) { return info.param.name; });
}  // namespace
