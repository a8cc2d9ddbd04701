// Random sequences of configuration, switch and peer events, ending in a healthy, unconfigured switch that must hold
// nothing of TAP aggregation, TAP tunnels, mirroring, sFlow or postcard telemetry any more. At a random point of each
// sequence, once the peers are healthy and the agent has settled, a restart, and then a parity report of every block,
// must each leave every chip entry, TCAM entry and shared-table entry as it was; the restart must also leave what the
// agent's requests make the peer services hold (multicast groups, recirculation ports, egress resources, outlifs) as it
// was. Before the report, the test takes out of the chips what the report's rewrites write again, so that the report
// must repair what it is meant to.
//
// A restart keeps what the run left, so the test also asks a cold start. After the settled restart, and at the end of
// the sequence, the whole switch (chips, TCAMs, shared tables, Eventor engines, every record that the agent publishes
// and every answer of a peer to it) must hold what a fresh switch of the same FAPs holds, given the same inputs and
// knobs and started and settled as long, but for what a start numbers otherwise (`coldStartNumbers`), counts and
// times (`isCountOrTime`), and what the run keeps on purpose (`keptOnPurpose`, `exceptPortPlacesKept`,
// `exceptRefusedPostcardPolicies`). The fresh switch runs in a process of its own; a scenario that the test prints
// shows where it compares, but `duve-host run` does not compare.
//
// Each sequence runs in a child process, so that a fatal assertion ends only that sequence; the parent then prints the
// steps up to the one that failed as a scenario, which `duve-host run` replays.
//
//   DUVE_FAULTS_SEED=n     run the sequence of that seed only, on every switch
//   DUVE_FAULTS_STEPS=n    the length of a sequence (default 100)
//   DUVE_FAULTS_RUNS=n     how many seeds each switch gets (default 100)
//   DUVE_FAULTS_FIRST=n    the first of those seeds (default 1)
//   DUVE_FAULTS_KEEP_GOING=1  go on past a failing seed without shrinking it, and in the end list every failing seed
//                          with the step it failed at and its signal, each to be replayed with DUVE_FAULTS_SEED

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "host/Yaml.h"
#include "platform/duve/Catalogue.h"
#include "platform/duve/DestinationId.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/tcam/TcamFormat.h"
#include "platform/statedb/Database.h"
#include "sim/Chips.h"
#include "tests/support/ColdStart.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HardwareSnapshot.h"

namespace {

int fromEnvironment(const char* name, int fallback);

/// A switch to run on. The FAPs from `firstLeaving` on come and go, and may come back as a chip of another family,
/// one of `visitors`, which the switch lacks, or in another slot. Those before it, one of each family, leave seldom,
/// and only while some other FAP stays, so that the last FAP of a family leaves too.
struct SwitchKind {
  std::string name;
  std::vector<std::string> chips;
  std::size_t firstLeaving;
  std::vector<std::string> visitors;
};

const std::vector<SwitchKind> switchKinds{
    {"Jericho", {"Jericho", "Jericho"}, 1, {"BCM88690_B0", "BCM88870_A0"}},
    {"Jericho2", {"BCM88690_B0", "BCM88800_A0", "BCM88690_B0"}, 1, {"BCM88860_A0", "Jericho"}},
    {"Jericho3", {"BCM88860_A0", "BCM88870_A0"}, 1, {"BCM88690_B0", "Jericho"}},
    {"JerichoWithJericho2", {"Jericho", "BCM88690_B0", "BCM88690_B0"}, 2, {"BCM88870_A0"}},
    {"Jericho2WithJericho3", {"BCM88690_B0", "BCM88860_A0", "BCM88480_A0", "BCM88870_A0"}, 2, {"Jericho"}},
};

constexpr int portsPerFap = 8;
/// Of each FAP's ports, those that configuration names; the others stay idle.
constexpr int configuredPortsPerFap = 5;
constexpr int lagCount = 3;
const std::vector<std::string> groupNames{"a", "b", "c"};
const std::vector<std::string> nexthopGroupNames{"N", "M", "L"};
/// Mirror sessions, each under a fixed id.
constexpr int mirrorSessionCount = 3;
/// The TAP tunnels, and the GRE tunnel into which mirror sessions may mirror.
const std::vector<std::string> tapTunnelNames{"Tunnel1", "Tunnel2"};
const std::string mirrorTunnel = "Tunnel9";
/// The switch ids, port ids and policy ids that MvGre mappings name.
const std::vector<U64> mvGreSwitchIds{16, 17};
const std::vector<U64> mvGrePortIds{32, 33};
const std::vector<U64> mvGrePolicyIds{1, 2, 3};
/// The postcard sample policies, of each family.
const std::vector<std::string> postcardPolicies{"p4", "p6"};

/// A step of the test's own: the peers heal and the agent settles, then it restarts and settles again, and then every
/// block reports a parity error; after each the hardware must be as it was before.
const std::string settledRestart = "settled restart";
/// Another, the last of the ending: the whole switch holds what a fresh switch of the same FAPs holds with nothing
/// configured, started and settled as long.
const std::string endingAsFresh = "ending as fresh";
/// A check of the test's own, which an expectation cannot say: no client of the recirculation service holds a port.
const std::string nothingGranted = "{show: hardware/duve/system/recirc/duveMivoGrant}";
/// Another: no client of the agent requests an egress resource. A client keeps its lists, empty, once it has made them.
const std::string nothingRequested = "{show: hardware/duve/l3/egressResource/config/duvemivo}";

std::string fapName(std::size_t fap) { return "Fap" + std::to_string(fap); }

std::string fapPorts(std::size_t fap) {
  const int first = static_cast<int>(fap) * portsPerFap + 1;
  return "Ethernet" + std::to_string(first) + "-" + std::to_string(first + portsPerFap - 1);
}

/// The FAP whose ports `fapPorts` gives `port`, an Ethernet port.
std::string fapOfPort(const std::string& port) {
  return fapName(static_cast<std::size_t>(std::stoi(port.substr(std::string_view("Ethernet").size())) - 1) /
                 portsPerFap);
}

/// The slot of every FAP at the start, and the one to which a FAP may move.
const std::string firstSlot = "Linecard1";
const std::string otherSlot = "Linecard2";

/// A FAP's chip and ports. A Jericho2 or Jericho3 FAP also has an L3 flood port, through which accelerated sFlow
/// reaches its collectors, and its last port, which no configuration names, is that of its Eventor engine.
std::string fapFields(const std::string& chip, std::size_t fap) {
  if (chip == "Jericho") {
    return fmt::format("chip: {}, ports: {}", chip, fapPorts(fap));
  }
  return fmt::format("chip: {}, ports: \"L3Flood{},{}\", eventor: Ethernet{}", chip, fap + 1, fapPorts(fap),
                     (fap + 1) * portsPerFap);
}
std::string fapFields(const SwitchKind& kind, std::size_t fap) { return fapFields(kind.chips[fap], fap); }

std::string fapPatch(std::size_t fap, const std::string& fields) {
  return fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {}}}}}}}}}", fapName(fap), fields);
}

std::string fapsYaml(const SwitchKind& kind) {
  std::string yaml = "[";
  for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
    yaml += (fap ? ", " : "") + fmt::format("{{name: {}, {}}}", fapName(fap), fapFields(kind, fap));
  }
  return yaml + "]";
}

// What every sequence starts from: policies that bindings can name, the TAP mode, and the slots and VRF VLANs of
// accelerated sFlow.
const std::string initialState = R"({
  tapagg/cliconfig: {mode: 1},
  hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [0, 1, 2, 3, 4]},
  ip/status: {vrfVlan: {default: {vlanId: 120}, red: {vlanId: 130}}},
  ip6/status: {vrfVlan: {default: {vlanId: 120}, red: {vlanId: 130}}},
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

const std::string healthy = "{hold: false, fail: false, capacity: null}";
/// The services that a step may hold, fail or fill.
const std::vector<std::string> peers{"sim/multicast", "sim/outlif",         "sim/tcamService", "sim/nexthopGroup",
                                     "sim/recirc",    "sim/egressResource", "sim/ipkgv",       "sim/resourceTable"};

/// Every service that a sequence may hold, fail or fill is healthy again: one that still holds its answers keeps
/// what it last gave, a recirculation grant say. Where there is room again, each answers what it refused: the others
/// do so of themselves once they heal, while the recirculation service tries a refused request again only with
/// `retry`, which the healing turns on and at once off again, so that the rest of the sequence finds it as before.
std::string healing() {
  std::string heal = "{patch: [{";
  for (const std::string& peer : peers) {
    // The TCAM service's knobs also give the profile of the GRE and postcard databases.
    heal += peer + ": " +
            (peer == "sim/tcamService" ? "{hold: false, fail: false, capacity: null, greDatabase: full, postcardDb: "
                                         "null, dbInvalid: [], congestionDb: true}"
             : peer == "sim/recirc"    ? "{hold: false, fail: false, capacity: null, retry: true}"
                                       : healthy) +
            ", ";
  }
  return heal +
         "sim/counterEngine: {enabled: true, counter: null}, sim/coprocessor: {hold: false, attached: true},"
         " sim/fabric: {failOpen: false, failIoctl: false}}, {sim/recirc: {retry: false}}]}";
}

/// The chip blocks that parity errors are reported in, each with a handler of its own or not.
const std::vector<int> chipBlocks{137, 144, 145, 238, 239, 253, 254, 338, 384, 385, 386};

/// A parity report of every block of every FAP, at once.
std::string everyBlockParity(const SwitchKind& kind) {
  std::string raise;
  for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
    for (const int block : chipBlocks) {
      raise += fmt::format("{}{{fap: {}, block: {}}}", raise.empty() ? "" : ", ", fapName(fap), block);
    }
  }
  return fmt::format("{{patch: {{sim/interrupt: {{raise: [{}]}}}}}}", raise);
}

/// The parts of the settled restart, as scenario steps: the peers heal and the agent settles; it restarts and settles
/// again; then every block of every FAP reports a parity error, and the agent settles once more. Before the restart
/// the agent settles past its longest time-out, that of a postcard policy's programming (300 s from its first
/// install): an event that waits on an answer that never comes (an entry request on a FAP that left) is decided by it,
/// and until then run time holds what the event may still undo.
/// How long the restart of the settled restart, and the ending, settle: a cold start in their place settles as long.
/// After a restart, accelerated sFlow programs the Eventor 45 s after the last event of its FAPs and turns sampling on
/// 30 s after that.
constexpr Qel::Seconds restartSettle = 80;
constexpr Qel::Seconds endingSettle = 30;

std::vector<std::string> settledRestartSteps(const SwitchKind& kind) {
  return {
      healing(),   "{wait: 315}", "{restart: {}}", fmt::format("{{wait: {}}}", restartSettle), everyBlockParity(kind),
      "{wait: 15}"};
}

/// Makes the steps of one sequence. It keeps only what it needs to make sense: which FAPs are away, when the counts
/// were last asked for, and what the ending may find left on purpose.
class SequenceMaker {
 public:
  SequenceMaker(const SwitchKind& kind, std::uint32_t seed) : kind_(kind), random_(seed) {
    away_.assign(kind.chips.size(), false);
    changed_.assign(kind.chips.size(), false);
    slot_.assign(kind.chips.size(), firstSlot);
    chip_ = kind.chips;
    ports_.assign(kind.chips.size(), std::nullopt);
    for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
      id_.push_back(fap);
    }
  }

  /// `length` random steps, and somewhere among them the settled restart.
  std::vector<std::string> make(int length) {
    std::vector<std::string> steps;
    const int restartAfter = static_cast<int>(below(static_cast<std::size_t>(std::max(length, 1))));
    for (int i = 0; i < length; ++i) {
      if (i == restartAfter) {
        steps.push_back(settledRestart);
      }
      steps.push_back(next());
    }
    return steps;
  }

  /// Brings back every FAP, heals the peers, removes all configuration and lets the agent settle.
  std::vector<std::string> ending() const {
    std::vector<std::string> steps;
    // Every FAP that may leave is written back, away or not: a shorter sequence that a failure shrinks to may have lost
    // the step that brought one back. One that came back as another chip or in another slot leaves first, then comes
    // back whole, with the slot and Eventor port of its own chip: the FAPs that are there then are all in the first
    // slot, so each one that comes takes a FAP id next to theirs. One of those that stay that never left is left alone.
    // First every FAP that is there gets its own ports back, the holder of a relisted port before its origin.
    std::vector<std::string> ownPorts;
    for (const bool holders : {true, false}) {
      for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
        const bool holder = relisted_ && relisted_->second == fap;
        if (!away_[fap] && ports_[fap] && holder == holders) {
          ownPorts.push_back(fmt::format(
              "{{sim/switch: {{fap: {{{}: {{ports: \"{}\"}}}}}}}}", fapName(fap),
              chip_[fap] == "Jericho" ? fapPorts(fap) : fmt::format("L3Flood{},{}", fap + 1, fapPorts(fap))));
        }
      }
    }
    if (!ownPorts.empty()) {
      steps.push_back(fmt::format("{{patch: [{}]}}", fmt::join(ownPorts, ", ")));
    }
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (changed_[fap]) {
        steps.push_back(fapPatch(fap, "null"));
      }
    }
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (changed_[fap]) {
        steps.push_back(fapPatch(fap, fmt::format("{{{}, slot: {}{}}}", fapFields(kind_, fap), firstSlot,
                                                  kind_.chips[fap] == "Jericho" ? ", eventor: null" : "")));
      } else if (fap >= kind_.firstLeaving) {
        steps.push_back(fapPatch(fap, fmt::format("{{{}}}", fapFields(kind_, fap))));
      }
    }
    steps.push_back(healing());
    // The postcard agent runs while its policies go: its launcher entry's removal alone cleans nothing up.
    steps.push_back(
        "{patch: {tapagg/hwconfig: {tapPort: null, toolPort: null}, tapagg/intfconfig: {intf: null},"
        " trafficPolicies/intf/input/ivrel: {intf: null},"
        " tapagg/pmapgroupconfig: {entityPtr: {DuveAcl: {tapAggInternalGroupMap: null, tapAggInternalNexthopGroupMap: "
        "null},"
        " DuveIvrel: {tapAggInternalGroupMap: null, tapAggInternalNexthopGroupMap: null}}},"
        " tapagg/pmapconfig: {pmapType: {pmap: null}}, trafficPolicies/input/cli: {pmapType: {pmap: null}},"
        " tapagg/cliconfig: {mode: 0, mvGreSwitchIdPortIdToVlanMap: null, mvGrePolicyIdToVlanMap: null},"
        " interface/config/tunnel/intf: {intfConfig: null},"
        " mirroring/config: {session: null}, interface/input/forwardingmodel/mirroring: {intfForwardingModel: null},"
        " hardware/duve/mirroringGreTunnel/status: {tunnel: null},"
        " hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel: {lag: null},"
        " sflow/hwconfigdir/sflow: {enabled: false, runIntf: null, runEgressIntf: null},"
        " sflow/status: {sflowVrfStatus: null}, hardware/sflowAccel/mapping: {intfMapping: null},"
        " hardware/sflowAccel/runnability: {runnable: false}, hardware/sflowAccel/config: {slotDisabled: null},"
        " sflow/runintfs/requestorintfs: {requestorIntfToIntfMapping: null},"
        " interface/status/subintf: {intfStatus: null},"
        " postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir},"
        " postcardtelemetry/samplePolicies/intf/input: {intf: null},"
        " postcardtelemetry/samplePolicies/input/cli: {pmapType: {pmap: null}, cmapType: {cmap: null}}}}");
    steps.push_back("{wait: 15}");
    steps.push_back("{patch: {postcardtelemetry/activeAgent/postcardTelemetry: null}}");
    steps.push_back("{wait: 15}");
    steps.push_back(endingAsFresh);
    steps.push_back(nothingGranted);
    steps.push_back(nothingRequested);
    return steps;
  }

 private:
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
  static inline const std::vector<std::string> aclNames{"acl1", "acl2"};

  /// Up to two port sources of a session, each RX, TX or both, or the removal of one.
  std::string mirrorSources() {
    std::map<std::string, std::string> sources;
    for (std::size_t count = below(3); count > 0; --count) {
      switch (below(5)) {
        case 0: sources[portOrLag()] = "null"; break;
        // A TX source with an egress ACL mirrors through the egress PMF's profiles rather than the whole port.
        case 1: sources[portOrLag()] = fmt::format("{{direction: 2, aclName: {}}}", pick(aclNames)); break;
        default: sources[portOrLag()] = fmt::format("{{direction: {}}}", below(3));
      }
    }
    std::vector<std::string> members;
    for (const auto& [intf, source] : sources) {
      members.push_back(intf + ": " + source);
    }
    return fmt::format("{{{}}}", fmt::join(members, ", "));
  }

  // The kinds of session target. A further kind is a case of `mirrorTarget` and a weight in `mirrorTargetKinds`.
  enum class MirrorTarget { port, lag, greTunnel };
  static inline const std::vector<MirrorTarget> mirrorTargetKinds{MirrorTarget::port, MirrorTarget::port,
                                                                  MirrorTarget::lag, MirrorTarget::greTunnel};

  std::string mirrorTarget(MirrorTarget target) {
    switch (target) {
      case MirrorTarget::port: return port();
      case MirrorTarget::lag: return lag();
      case MirrorTarget::greTunnel: return mirrorTunnel;
    }
    return port();
  }

  /// A session with one to three targets, some of them LAGs or the GRE tunnel, and its port sources; or its removal.
  /// The GRE tunnel key names the tunnel that a session mirrors into, so a session without the tunnel has none.
  std::string mirrorSessionStep() {
    const std::string session = mirrorSession();
    if (below(5) == 0) {
      return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: null}}}}}}}}", session);
    }
    if (below(3) == 0) {
      return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: {{srcIntf: {}}}}}}}}}}}", session,
                         mirrorSources());
    }
    std::set<std::string> targets;
    bool tunnel = false;
    for (std::size_t count = 1 + below(3); count > 0; --count) {
      const MirrorTarget kind = pick(mirrorTargetKinds);
      tunnel = tunnel || kind == MirrorTarget::greTunnel;
      targets.insert(mirrorTarget(kind));
    }
    return fmt::format(
        "{{patch: {{mirroring/config: {{session: {{{}: {{id: {}, targetIntf: [{}], srcIntf: {}, rxSampleRate: "
        "{}{}}}}}}}}}}}",
        session, session.substr(1), fmt::join(targets, ", "), mirrorSources(), pick(std::vector<int>{0, 1, 100}),
        tunnel ? ", greTunnelKey: {src: 10.0.0.1, dst: 10.0.0.2}" : ", greTunnelKey: null");
  }

  /// The GRE tunnel of mirroring as its agent publishes it: the tunnel and its next hops, and its internal LAG.
  std::string mirrorTunnelStep() {
    switch (below(3)) {
      case 0:
        return fmt::format(
            "{{patch: {{hardware/duve/mirroringGreTunnel/status: {{tunnel: {{\"10.0.0.1,10.0.0.2\": {}}}}}}}}}",
            coin() ? "null"
                   : fmt::format("{{tunnelIntf: {}, tunnelId: 0x3000, isInternal: {}, nextHop: [{}]}}", mirrorTunnel,
                                 coin(), port()));
      case 1:
        return fmt::format(
            "{{patch: {{hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel: {{lag: {{{}: {}}}}}}}}}",
            mirrorTunnel,
            coin() ? "{valid: false}"
                   : fmt::format("{{valid: true, lagId: {{partition: 2, lagNumber: {}}}}}", 7 + below(2)));
      default:
        return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: {{greTimestamp: {}}}}}}}}}}}",
                           mirrorSession(), coin());
    }
  }

  /// A session's monitoring of congestion, or whether the TCAM profile has the mirror-on-congestion database.
  std::string mirrorCongestionStep() {
    if (below(4) == 0) {
      return fmt::format("{{patch: {{sim/tcamService: {{congestionDb: {}}}}}}}", below(3) != 0);
    }
    return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: {{congestionMonitor: {}}}}}}}}}}}",
                       mirrorSession(), coin());
  }

  std::string mirrorStep() {
    switch (below(5)) {
      case 4: return mirrorCongestionStep();
      case 0:
        return fmt::format(
            "{{patch: {{interface/input/forwardingmodel/mirroring: {{intfForwardingModel: {{{}: {}}}}}}}}}",
            portOrLag(), coin() ? "{}" : "null");
      case 1: return mirrorTunnelStep();
      default: return mirrorSessionStep();
    }
  }

  std::string tapTunnel() { return pick(tapTunnelNames); }

  /// TAP tunnels: their ends, tap members, default destination and protocols; and tap ports that terminate tunnels of
  /// their own.
  std::string tunnelStep() {
    const std::string tunnel = tapTunnel();
    const auto config = [&](const std::string& change) {
      return fmt::format("{{patch: {{interface/config/tunnel/intf: {{intfConfig: {{{}: {}}}}}}}}}", tunnel, change);
    };
    switch (below(8)) {
      case 0:
      case 1:
        return config(
            fmt::format("{{source: 1.1.1.{}, destination: 2.2.2.{}, tapMemberIntf: {{{}: {{tapGroup: {}}}}}}}",
                        tunnel.back(), 1 + below(2), portOrLag(), groups()));
      case 2: return config(fmt::format("{{tapMemberIntf: {{{}: null}}}}", portOrLag()));
      case 3: return config(coin() ? fmt::format("{{tapGroup: {}}}", groups()) : "{tapGroup: null}");
      case 4:
        // An offset of 64 and an odd one are beyond what Jericho2 strips.
        return config(
            coin() ? fmt::format("{{tapGreProtocolTunnel: {{{}: null}}}}", pick(std::vector<int>{0x6558, 0x0800}))
                   : fmt::format("{{tapGreProtocolTunnel: {{{}: {{featureHeaderLength: {}, ethEncapEnabled: {}}}}}}}",
                                 pick(std::vector<int>{0x6558, 0x0800}), pick(std::vector<int>{0, 14, 16, 15, 64}),
                                 coin()));
      case 5: return config(coin() ? "{grePreserve: true}" : "null");
      default:
        return fmt::format(
            "{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {}}}}}}}}}", portOrLag(),
            coin() ? fmt::format("{{greStrip: true, tapAllowedGreTunnel: [\"{}\"]}}",
                                 pick(std::vector<std::string>{"10.1.2.3,0.0.0.0,4294967295,0,false",
                                                               "10.1.2.4,10.9.9.9,25944,14,false",
                                                               ",,4294967295,0,false", "::1,::,4294967295,0,true"}))
                   : "{greStrip: null, tapAllowedGreTunnel: null}");
    }
  }

  /// MvGre mappings, VLAN 0 among them, and the counters of GRE termination.
  std::string mvGreOrCounterStep() {
    const std::size_t kind = below(5);
    switch (kind) {
      case 0:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{mvGreSwitchIdPortIdToVlanMap: {{\"{},{}\": {}}}}}}}}}",
                           pick(mvGreSwitchIds), pick(mvGrePortIds), vlanMapping());
      case 1:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{mvGrePolicyIdToVlanMap: {{{}: {}}}}}}}}}",
                           pick(mvGrePolicyIds), vlanMapping());
      case 2:
        return fmt::format(
            "{{patch: {{sim/counterEngine: {{counter: {{\"{},{},{}\": {{packets: {}, bytes: {}}}}}}}}}}}",
            fapName(below(kind_.chips.size())), below(2), pick(std::vector<int>{1, 4096, 4102}), below(20),
            below(2000));
      case 3: return fmt::format("{{patch: {{sim/counterEngine: {{enabled: {}}}}}}}", below(4) != 0);
      default:
        return fmt::format(
            "{{patch: {{tapagg/cliconfig: {{tapTunnelCounterUpdateRequestTime: {}, tapTunnelCounterReset: {}}}}}}}",
            ++counterRequestTime_, coin());
    }
  }
  std::string vlanMapping() {
    return below(4) == 0 ? "null" : fmt::format("{{vlan: {}}}", pick(std::vector<int>{0, 100, 200}));
  }

  std::string subInterface() { return port() + ".10"; }
  static inline const std::vector<std::string> sflowVrfs{"default", "red"};

  /// Software sFlow: its switch, rate, sampled interfaces (ports, LAGs and sub-interfaces, by run value), the
  /// requestors' mapping and the sub-interfaces' status.
  std::string sflowStep() {
    switch (below(7)) {
      case 6:
        // Egress sampling, through a recirculation port of each FAP and core.
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runEgressIntf: {{{}: {}}}}}}}}}",
                           below(4) == 0 ? subInterface() : portOrLag(), coin() ? "true" : "null");
      case 0:
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{enabled: {}, sampleRate: {}}}}}}}", below(4) != 0,
                           pick(std::vector<int>{1000, 16384, 1}));
      case 1:
      case 2:
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runIntf: {{{}: {}}}}}}}}}",
                           below(4) == 0 ? subInterface() : portOrLag(),
                           pick(std::vector<std::string>{"0", "1", "2", "2", "null"}));
      case 3: {
        const std::string parent = port();
        return fmt::format("{{patch: {{sflow/runintfs/requestorintfs: {{requestorIntfToIntfMapping: {{{}: {}}}}}}}}}",
                           parent,
                           pick(std::vector<std::string>{"null", fmt::format("{{intf: [{}.10]}}", parent),
                                                         fmt::format("{{intf: [{0}, {0}.10]}}", parent)}));
      }
      default:
        return fmt::format("{{patch: {{interface/status/subintf: {{intfStatus: {{{}: {{operStatus: {}}}}}}}}}}}",
                           subInterface(), 1 + below(2));
    }
  }

  /// Accelerated sFlow: the collectors of two VRFs, each VRF's agent address and whether it sends, the VRFs' VLANs,
  /// the slots where it may run, and its runnability coming and going.
  std::string sflowAccelStep() {
    const std::string vrf = pick(sflowVrfs);
    switch (below(9)) {
      case 8: {
        // The numbers that a datagram reports for an interface, which its ESEM and egress OAM entries hold. A drop-VOQ
        // interface, whose destination entry is keyed as a flow, takes the last LAG's turn, so that the draws of every
        // step stay those of the sequences before it.
        std::string intf = portOrLag();
        if (intf == "Port-Channel" + std::to_string(lagCount)) {
          intf = "DropVoq1";
        }
        return fmt::format("{{patch: {{hardware/sflowAccel/mapping: {{intfMapping: {{{}: {}}}}}}}}}", intf,
                           below(4) == 0 ? "null"
                                         : fmt::format("{{platIntfIndex: {}, compactEsemValue: {}}}", 257 + below(24),
                                                       1001 + below(24)));
      }
      case 0:
      case 1:
      case 2:
        // Seven UDP ports at most: an eighth is refused.
        return fmt::format(
            "{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: {{collectorIpAndPort: {{c{}: {}}}}}}}}}}}}}", vrf,
            below(9),
            below(4) == 0
                ? "null"
                : fmt::format("{{ip: {}, port: {}}}",
                              coin() ? fmt::format("10.0.0.{}", 8 + below(3)) : "\"2001:db8::8\"", 6343 + below(9)));
      case 3:
        return fmt::format(
            "{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: {{sendingSflowDatagrams: {}, srcIpAddr: {}{}}}}}}}}}}}",
            vrf, below(4) != 0, pick(std::vector<std::string>{"10.1.1.1", "10.1.1.2", "0.0.0.0"}),
            coin() ? "" : ", srcIp6Addr: \"2001:db8::1\"");
      case 4: return fmt::format("{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: null}}}}}}}}", vrf);
      case 5:
        return fmt::format("{{patch: {{ip/status: {{vrfVlan: {{{}: {}}}}}}}}}", vrf,
                           coin() ? "null" : fmt::format("{{vlanId: {}}}", 120 + 10 * below(3)));
      case 6:
        return fmt::format("{{patch: {{hardware/duve/sflowAccel/sflowPPConfig: {{sflowAccelPPEnable: {}}}}}}}",
                           pick(std::vector<std::string>{"[0, 1, 2, 3, 4]", "[1]", "[]"}));
      default: {
        // The runnability's draw has room above its three values, so that the draws that follow stay those of the
        // sequences before: there it also says which slot, if any, the accelerator leaves to software sampling.
        const std::size_t draw = below(3 * 4);
        const std::string runnable = fmt::format("hardware/sflowAccel/runnability: {{runnable: {}}}", draw % 3 != 0);
        switch (draw / 3) {
          case 0: return fmt::format("{{patch: {{{}}}}}", runnable);
          case 1: return fmt::format("{{patch: {{{}, hardware/sflowAccel/config: {{slotDisabled: null}}}}}}", runnable);
          default:
            return fmt::format(
                "{{patch: {{{}, hardware/sflowAccel/config: {{slotDisabled: {{{}: true, {}: null}}}}}}}}", runnable,
                draw / 3 == 2 ? 1 : 2, draw / 3 == 2 ? 2 : 1);
        }
      }
    }
  }

  /// An interrupt or a parity report of a chip block, on a FAP that may be away; ids and blocks without a handler
  /// among them.
  std::string interruptStep() {
    const std::string fap = fapName(below(kind_.chips.size()));
    if (coin()) {
      std::vector<int> blocks = chipBlocks;
      blocks.push_back(999);
      return fmt::format("{{patch: {{sim/interrupt: {{raise: [{{fap: {}, block: {}}}]}}}}}}", fap, pick(blocks));
    }
    return fmt::format("{{patch: {{sim/interrupt: {{raise: [{{fap: {}, id: {}}}]}}}}}}", fap,
                       pick(std::vector<int>{30744, 81279, 80636, 81136, 80978, 80711, 81691, 81689, 50688, 12345}));
  }

  /// Postcard telemetry: whether its agent runs, a policy of each family, their bindings, the sample bits, and the
  /// TCAM profile's postcard databases.
  std::string postcardStep() {
    const std::string policy = pick(postcardPolicies);
    switch (below(7)) {
      case 0:
        return fmt::format("{{patch: {{postcardtelemetry/activeAgent/postcardTelemetry: {}}}}}",
                           below(3) == 0 ? "null" : "{_type: Qel::Dir}");
      case 1:
        return fmt::format(
            "{{patch: {{postcardtelemetry/samplePolicies/input/cli: {{pmapType: {{pmap: {{{}: {}}}}}, cmapType: "
            "{{cmap: "
            "{{tcp: {{ipProtocol: 6}}, any: {{}}}}}}}}}}}}",
            policy,
            below(4) == 0
                ? "null"
                : fmt::format("{{aclType: {}, currCfg: {{classAction: {{tcp: {{seq: 10, policyAction: {{40: "
                              "{{_type: PolicyMap::Sample}}}}}}{}}}}}}}",
                              policy == "p4" ? 0 : 1,
                              coin() ? ", any: {seq: 20, policyAction: {40: {_type: PolicyMap::Sample}}}" : ""));
      case 2:
      case 3:
        return fmt::format("{{patch: {{postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}}}}}", port(),
                           below(3) == 0 ? "null" : policy);
      case 4:
        return fmt::format("{{patch: {{postcardtelemetry/sampleData: {{value: {}, mask: 0x00FF}}}}}}",
                           pick(std::vector<std::string>{"0x1234", "0x5678"}));
      case 5:
        return fmt::format(
            "{{patch: {{sim/tcamService: {{postcardDb: {{{}: {}}}}}}}}}", pick(std::vector<int>{99, 157}),
            pick(std::vector<std::string>{"null", fmt::format("{{fap: [{}]}}", fapName(below(kind_.chips.size()))),
                                          "{missingQualifier: [172]}"}));
      default:
        return fmt::format("{{patch: {{sim/tcamService: {{dbInvalid: [{}]}}}}}}",
                           coin() ? "" : fapName(below(kind_.chips.size())));
    }
  }

  std::string configStep() {
    switch (below(14)) {
      case 12:
        return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{tapNexthopGroup: {}}}}}}}}}}}", portOrLag(),
                           nexthopGroups());
      case 13: {
        // A class's name tells its kind of policy, and only the entity of that kind publishes it. The draw that once
        // chose the name apart from the entity stays, so that the other sequences keep their steps.
        const bool policyMap = coin();
        coin();
        const std::string action = coin() ? fmt::format("{{nexthopGroup: {}}}", nexthopGroups()) : "null";
        return fmt::format(
            "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{{}: {{tapAggInternalNexthopGroupMap: {{{}: "
            "{}}}}}}}}}}}}}",
            policyMap ? "DuveAcl" : "DuveIvrel", policyMap ? "grpmap%P%C" : "grivrel%T%C", action);
      }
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

  /// What a FAP step does with the FAP that it draws, by the value above the FAP's in the draw.
  enum FapChange : std::size_t {
    /// It leaves, or comes back as it was, chip and slot.
    asItWas = 0,
    /// Leaves, or comes back as one of the switch's visitors, a chip of another family.
    asVisitor = 4,
    /// Leaves, or comes back in the other slot.
    inOtherSlot = asVisitor + 2,
    /// One of the FAPs that stay leaves in its place, as long as another FAP stays.
    stayingLeaves,
  };

  /// The draw of a FAP step names the FAP in its lowest place, counted in the FAPs that come and go, as it always has:
  /// each seed's FAP steps pick the FAPs that they always picked, and the draws that follow stay as they were. The
  /// value above it says what the step does with that FAP (`FapChange`). A FAP of those that stay that is away comes
  /// back at every other FAP step, so that it is seldom away for long, and at any step that would leave the switch
  /// without FAPs.
  std::string fapStep() {
    const std::size_t leaving = kind_.chips.size() - kind_.firstLeaving;
    const std::size_t draw = below(leaving * (stayingLeaves + kind_.firstLeaving));
    const std::size_t change = draw / leaving;
    std::size_t fap = kind_.firstLeaving + draw % leaving;
    std::string chip = kind_.chips[fap];
    const auto present = static_cast<std::size_t>(std::ranges::count(away_, false));
    const auto stayingAway = std::find(away_.begin(), away_.begin() + kind_.firstLeaving, true);
    if (stayingAway != away_.begin() + kind_.firstLeaving && (change % 2 == 1 || (!away_[fap] && present == 1))) {
      fap = static_cast<std::size_t>(stayingAway - away_.begin());
      chip = kind_.chips[fap];
    } else if (change >= stayingLeaves && !away_[change - stayingLeaves] && present > 1) {
      fap = change - stayingLeaves;
      chip = kind_.chips[fap];
      changed_[fap] = true;
    } else if (away_[fap] && change >= asVisitor && change < inOtherSlot) {
      chip = kind_.visitors[(change - asVisitor) % kind_.visitors.size()];
      changed_[fap] = true;
    } else if (away_[fap] && change == inOtherSlot) {
      slot_[fap] = slot_[fap] == firstSlot ? otherSlot : firstSlot;
      changed_[fap] = true;
    }
    away_[fap] = !away_[fap];
    if (away_[fap]) {
      id_[fap].reset();
      // A FAP that leaves takes the port relisted on it along.
      if (relisted_ && relisted_->second == fap) {
        relisted_.reset();
      }
      return fapPatch(fap, "null");
    }
    // A FAP that comes takes the lowest FAP id that none holds, and a slot's FAPs hold ids next to one another: where
    // that id lies among the other slot's FAPs, the FAP comes back in that slot instead.
    id_[fap] = lowestFreeId();
    if (!slotsHoldNeighbouringIds()) {
      slot_[fap] = slot_[fap] == firstSlot ? otherSlot : firstSlot;
      changed_[fap] = true;
    }
    chip_[fap] = chip;
    ports_[fap].reset();
    const std::string comes =
        fmt::format("{{sim/switch: {{fap: {{{}: {{{}{}}}}}}}}}", fapName(fap), fapFields(chip, fap),
                    slot_[fap] == firstSlot ? "" : fmt::format(", slot: {}", slot_[fap]));
    // A FAP whose port another FAP holds for now takes it back: the other FAP gives it up first.
    if (relisted_ && relisted_->first == fap) {
      const std::size_t holder = relisted_->second;
      relisted_.reset();
      ports_[holder].reset();
      return fmt::format("{{patch: [{}, {}]}}", portsChange(holder), comes);
    }
    if (relisted_ && relisted_->second == fap) {
      relisted_.reset();
    }
    return fmt::format("{{patch: {}}}", comes);
  }

  /// A FAP's ports as a switch lists them: its own, or as a port-list step left them.
  std::string portList(std::size_t fap) const {
    if (ports_[fap]) {
      return *ports_[fap];
    }
    const std::string own = fapPorts(fap);
    return chip_[fap] == "Jericho" ? own : fmt::format("L3Flood{},{}", fap + 1, own);
  }

  /// The change of `sim/switch` that gives a FAP the ports that `ports_` says.
  std::string portsChange(std::size_t fap) const {
    return fmt::format("{{sim/switch: {{fap: {{{}: {{ports: \"{}\"}}}}}}}}", fapName(fap), portList(fap));
  }

  /// A FAP that is there changes its port list at run time, or in a restart's patch: its first port goes, so that
  /// every later port moves down one FAP port (its Eventor port among them); a port comes in the middle; two ports swap
  /// places; a port is relisted on another FAP that is there; or the FAPs get their own ports back.
  std::string portListStep() {
    const std::size_t fap = below(kind_.chips.size());
    const std::size_t change = below(5);
    const bool inRestart = below(4) == 0;
    if (away_[fap]) {
      return "{wait: 0}";
    }
    const int first = static_cast<int>(fap) * portsPerFap + 1;
    const int last = first + portsPerFap - 1;
    const std::string flood = chip_[fap] == "Jericho" ? "" : fmt::format("L3Flood{},", fap + 1);
    std::vector<std::string> changes;
    // A relisted port goes back before either FAP's list changes again.
    if (relisted_ && (relisted_->first == fap || relisted_->second == fap || change == 3)) {
      const auto [origin, holder] = *relisted_;
      relisted_.reset();
      ports_[holder].reset();
      changes.push_back(portsChange(holder));
      // An origin that is away gets its own ports back when it comes.
      ports_[origin].reset();
      if (origin != fap && !away_[origin]) {
        changes.push_back(portsChange(origin));
      }
    }
    switch (change) {
      case 0: ports_[fap] = fmt::format("{}Ethernet{}-{}", flood, first + 1, last); break;
      case 1:
        ports_[fap] =
            fmt::format("{}Ethernet{}-{},Ethernet{},Ethernet{}-{}", flood, first, first + 3, 97 + fap, first + 4, last);
        break;
      case 2:
        ports_[fap] = fmt::format("{}Ethernet{},Ethernet{},Ethernet{},Ethernet{}-{}", flood, first, first + 2,
                                  first + 1, first + 3, last);
        break;
      case 3: {
        std::vector<std::size_t> others;
        for (std::size_t other = 0; other < kind_.chips.size(); ++other) {
          if (other != fap && !away_[other]) {
            others.push_back(other);
          }
        }
        if (others.empty()) {
          break;
        }
        const std::size_t holder = pick(others);
        ports_[fap] = fmt::format("{}Ethernet{},Ethernet{}-{}", flood, first, first + 2, last);
        changes.push_back(portsChange(fap));
        ports_[holder] = fmt::format("{},Ethernet{}", portList(holder), first + 1);
        changes.push_back(portsChange(holder));
        relisted_ = {fap, holder};
        break;
      }
      default: ports_[fap].reset();
    }
    if (change != 3) {
      changes.push_back(portsChange(fap));
    }
    if (changes.empty()) {
      return "{wait: 0}";
    }
    if (inRestart) {
      // A restart's patch is one map: the changes of one FAP each, the relisted port's holder giving it up first.
      std::string merged;
      std::map<std::string, std::string> byFap;
      for (std::size_t other = 0; other < kind_.chips.size(); ++other) {
        if (!away_[other]) {
          byFap[fapName(other)] = portList(other);
        }
      }
      for (const auto& [name, ports] : byFap) {
        merged += fmt::format("{}{}: {{ports: \"{}\"}}", merged.empty() ? "" : ", ", name, ports);
      }
      return fmt::format("{{restart: {{sim/switch: {{fap: {{{}}}}}}}}}", merged);
    }
    return fmt::format("{{patch: [{}]}}", fmt::join(changes, ", "));
  }

  std::size_t lowestFreeId() const {
    std::size_t id = 0;
    while (std::ranges::find(id_, std::optional(id)) != id_.end()) {
      ++id;
    }
    return id;
  }

  /// Whether the FAP ids of each slot's FAPs follow one another, among the FAPs that are there.
  bool slotsHoldNeighbouringIds() const {
    std::map<std::size_t, std::string> slotById;
    for (std::size_t fap = 0; fap < id_.size(); ++fap) {
      if (id_[fap]) {
        slotById.emplace(*id_[fap], slot_[fap]);
      }
    }
    std::set<std::string> seen;
    std::string last;
    for (const auto& [id, slot] : slotById) {
      if (slot != last && !seen.insert(slot).second) {
        return false;
      }
      last = slot;
    }
    return true;
  }

  std::string peerStep() {
    const std::string peer = pick(peers);
    switch (below(6)) {
      case 5:
        // The chip driver's device cannot be opened, or refuses every request.
        return fmt::format("{{patch: {{sim/fabric: {{{}: {}}}}}}}", coin() ? "failOpen" : "failIoctl", coin());
      case 4:
        return fmt::format("{{patch: {{sim/tcamService: {{greDatabase: {}}}}}}}",
                           pick(std::vector<std::string>{"full", "full", "noMvGre", "absent"}));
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
      return fmt::format("{{restart: {{sim/process: {{yield: {}}}, mirroring/config: {{session: {{{}: null}}}}}}}}",
                         yield, mirrorSession());
    }
    return coin()
               ? fmt::format("{{restart: {{sim/process: {{yield: {}}}}}}}", yield)
               : fmt::format("{{restart: {{sim/process: {{yield: {}}}, tapagg/hwconfig: {{tapPort: {{{}: null}}}}}}}}",
                             yield, portOrLag());
  }

  /// Each kind of step with its weight, in hundredths. A new feature's steps are one more row, taken from the waits.
  using StepMaker = std::string (SequenceMaker::*)();
  static const std::vector<std::pair<StepMaker, std::size_t>>& stepKinds() {
    static const std::vector<std::pair<StepMaker, std::size_t>> kinds{
        {&SequenceMaker::configStep, 22},   {&SequenceMaker::mirrorStep, 8},
        {&SequenceMaker::tunnelStep, 6},    {&SequenceMaker::mvGreOrCounterStep, 4},
        {&SequenceMaker::sflowStep, 7},     {&SequenceMaker::sflowAccelStep, 5},
        {&SequenceMaker::postcardStep, 6},  {&SequenceMaker::lagStep, 8},
        {&SequenceMaker::fapStep, 7},       {&SequenceMaker::peerStep, 11},
        {&SequenceMaker::interruptStep, 2}, {&SequenceMaker::modeStep, 4},
        {&SequenceMaker::restartStep, 5},   {&SequenceMaker::waitStep, 3},
        {&SequenceMaker::portListStep, 2},
    };
    return kinds;
  }

  std::string modeStep() { return fmt::format("{{patch: {{tapagg/cliconfig: {{mode: {}}}}}}}", below(4) == 0 ? 0 : 1); }
  std::string waitStep() { return fmt::format("{{wait: {}}}", below(12)); }

  std::string next() {
    std::size_t roll = below(100);
    for (const auto& [maker, weight] : stepKinds()) {
      if (roll < weight) {
        return (this->*maker)();
      }
      roll -= weight;
    }
    return waitStep();
  }

  const SwitchKind& kind_;
  std::mt19937 random_;
  std::vector<bool> away_;
  /// The FAPs that came back as another chip or in another slot, and those of the FAPs that stay that left.
  std::vector<bool> changed_;
  /// Where each FAP is, or was last.
  std::vector<std::string> slot_;
  /// The FAP id of each FAP that is there.
  std::vector<std::optional<std::size_t>> id_;
  /// The chip of each FAP, or of its last time there.
  std::vector<std::string> chip_;
  /// The port list that a port-list step gave each FAP, while it holds it.
  std::vector<std::optional<std::string>> ports_;
  /// A port relisted from one FAP (first) on another (second), while it is.
  std::optional<std::pair<std::size_t, std::size_t>> relisted_;
  /// The last time at which the command line asked for the tunnels' counts.
  int counterRequestTime_ = 1000;
};

int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

/// The agent's inputs that the sequences write, in the order in which a fresh switch takes them: the configuration,
/// and the status that the test publishes in the place of other agents. The mirroring agent's stand-in writes
/// `mirroring/hwconfig` and `mirroring/status` from `mirroring/config`, and the forwarding models of the targets
/// beside those that the test writes, which therefore come after.
const std::vector<std::string> inputPaths{
    "tapagg/cliconfig",
    "tapagg/hwconfig",
    "tapagg/intfconfig",
    "tapagg/pmapconfig",
    "tapagg/pmapgroupconfig",
    "trafficPolicies/input/cli",
    "trafficPolicies/intf/input/ivrel",
    "interface/config/tunnel/intf",
    "mirroring/config",
    "interface/input/forwardingmodel/mirroring",
    "hardware/duve/mirroringGreTunnel/status",
    "hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel",
    "sflow/hwconfigdir/sflow",
    "sflow/status",
    "sflow/runintfs/requestorintfs",
    "interface/status/subintf",
    "hardware/sflowAccel/mapping",
    "hardware/sflowAccel/runnability",
    "hardware/sflowAccel/config",
    "hardware/duve/sflowAccel/sflowPPConfig",
    "ip/status",
    "ip6/status",
    "postcardtelemetry/activeAgent",
    "postcardtelemetry/samplePolicies/input/cli",
    "postcardtelemetry/samplePolicies/intf/input",
    "postcardtelemetry/sampleData",
};

/// The simulator's knobs, each with what it only shows, which a fresh switch makes of its own: the multicast groups,
/// the placed resource entries, the chip driver's requests.
const std::vector<std::pair<std::string, std::vector<std::string>>> knobPaths{
    {"sim/process", {}},
    {"sim/lag", {}},
    {"sim/multicast", {"group"}},
    {"sim/outlif", {}},
    {"sim/tcamService", {}},
    {"sim/nexthopGroup", {}},
    {"sim/recirc", {}},
    {"sim/egressResource", {}},
    {"sim/ipkgv", {}},
    {"sim/resourceTable", {"entry"}},
    {"sim/counterEngine", {}},
    {"sim/coprocessor", {}},
    {"sim/fabric", {"write", "setting"}},
};

/// The changes of `sim/switch` that a step makes, in their order.
std::vector<Qel::Value> switchChangesOf(const std::string& step) {
  std::vector<Qel::Value> changes;
  const Qel::Value parsed = Host::parseYaml(step);
  for (const char* kind : {"patch", "restart"}) {
    const Qel::Value* body = parsed.find(kind);
    const std::vector<Qel::Value> maps = body && body->isList() ? body->items : std::vector<Qel::Value>{};
    for (const Qel::Value& map : body && body->isMap() ? std::vector<Qel::Value>{*body} : maps) {
      if (const Qel::Value* change = map.find("sim/switch")) {
        changes.push_back(*change);
      }
    }
  }
  return changes;
}

/// The types of the policy actions that the sequences write, by action type: a read shows an action without its type,
/// which a patch needs to make it.
const std::map<std::string, std::string> policyActionTypes{
    {"10", "PolicyMap::SetIdentityTag"}, {"26", "PolicyMap::ActionSet"}, {"40", "PolicyMap::Sample"}};

/// Names the type of each policy action in `value`, a policy configuration as read.
void typePolicyActions(Qel::Value& value) {
  for (auto& [name, member] : value.members) {
    if (name == "policyAction") {
      for (auto& [type, action] : member.members) {
        const auto known = policyActionTypes.find(type);
        if (known != policyActionTypes.end() && action.isMap() && !action.find("_type")) {
          action.members.insert(action.members.begin(), {"_type", Qel::Value::text(known->second)});
        }
      }
    } else {
      typePolicyActions(member);
    }
  }
}

/// Gives each session of a mirroring configuration the id that the mirroring agent wrote for it.
void pinSessionIds(Qel::Value& config, const Qel::Value& hwConfig) {
  const Qel::Value* written = hwConfig.find("session");
  for (auto& [attribute, sessions] : config.members) {
    if (attribute != "session") {
      continue;
    }
    for (auto& [name, session] : sessions.members) {
      const Qel::Value* writtenSession = written ? written->find(name) : nullptr;
      const Qel::Value* id = writtenSession ? writtenSession->find("id") : nullptr;
      if (!id) {
        continue;
      }
      session.members.erase(std::remove_if(session.members.begin(), session.members.end(),
                                           [](const Qel::Value::Member& member) { return member.first == "id"; }),
                            session.members.end());
      session.add("id", *id);
    }
  }
}

/// Gives the recirculation service the ports that it granted in the run, by client and request: which free port a
/// request gets is the service's choice, and it depends on what came and went before.
void pinRecircPorts(Qel::Value& knobs, const Qel::Value& grants) {
  Qel::Value granted = Qel::Value::map();
  const Qel::Value* clients = grants.find("client");
  for (const auto& [client, dir] : clients ? clients->members : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* byName = dir.find("grant");
    for (const auto& [name, grant] : byName ? byName->members : std::vector<Qel::Value::Member>{}) {
      Qel::Value ports = Qel::Value::list();
      const Qel::Value* recircPorts = grant.find("recircPort");
      for (const auto& [port, flag] : recircPorts ? recircPorts->members : std::vector<Qel::Value::Member>{}) {
        // A port's key reads "FAP,FAP port,core".
        std::istringstream fields(port);
        Qel::Value value = Qel::Value::map();
        std::string field;
        for (const char* name : {"fapId", "fapPortId", "core"}) {
          std::getline(fields, field, ',');
          value.add(name, Qel::Value::number(field));
        }
        ports.items.push_back(std::move(value));
      }
      granted.add(client + "/" + name, std::move(ports));
    }
  }
  std::erase_if(knobs.members, [](const Qel::Value::Member& member) { return member.first == "granted"; });
  knobs.add("granted", std::move(granted));
}

/// Gives the LAG peer the numbers that it gave the run's LAGs and their members: it gives each the lowest free number
/// as it comes, and they came in an order of the history's.
void pinLagNumbers(Qel::Value& knobs, const Qel::Value& lagStatus) {
  Qel::Value numbers = Qel::Value::map();
  Qel::Value memberNumbers = Qel::Value::map();
  const Qel::Value* lags = lagStatus.find("lagStatus");
  for (const auto& [lag, status] : lags && lags->isMap() ? lags->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* destination = status.find("lagDestId");
    const Qel::Value* lagNumber = destination ? destination->find("lagNumber") : nullptr;
    const Qel::Value* number = lagNumber ? lagNumber->find("lagNumber") : nullptr;
    if (number) {
      numbers.add(lag, *number);
    }
    const Qel::Value* members = status.find("memberId");
    for (const auto& [port, id] : members && members->isMap() ? members->asMap() : std::vector<Qel::Value::Member>{}) {
      memberNumbers.add(port, id);
    }
  }
  // Before the members, which bring the LAGs.
  std::erase_if(knobs.members, [](const Qel::Value::Member& member) {
    return member.first == "number" || member.first == "memberNumber";
  });
  knobs.members.insert(knobs.members.begin(), {"memberNumber", std::move(memberNumbers)});
  knobs.members.insert(knobs.members.begin(), {"number", std::move(numbers)});
}

/// The agent's in-LIF feature requests.
constexpr const char* inLifRequestPath = "hardware/duve/tunnel/intfLifFeature/config/DuveMivo";
/// What accelerated sFlow records of its collectors and interfaces.
constexpr const char* sflowPPMappingPath = "hardware/duve/sflowAccel/sflowPPMapping";

/// What a fresh switch takes from the run: its changes of `sim/switch`, then the simulator's knobs, then the inputs.
struct RunState {
  std::vector<Qel::Value> switchChanges;
  std::vector<std::pair<std::string, Qel::Value>> knobs;
  std::vector<std::pair<std::string, Qel::Value>> inputs;
};

/// What a fresh switch of the run's FAPs takes from the run. Its FAPs come as the run's did, by every change of
/// `sim/switch` since the run's switch was built and before the agent starts: so each FAP holds the id that it holds in
/// the run, with the holes that FAPs that left made, and each port the system port that the run gave it, which the
/// platform keeps for good. A mirror session holds the id that the mirroring agent gave it in the run, which that agent
/// keeps for as long as the session lives, a recirculation request the ports that the service granted it, and a LAG
/// the number that the LAG peer gave it. Not
/// taken: the fault reports of `sim/interrupt`, which are events of the past, not state.
RunState runState(TestSwitch& run, const std::vector<Qel::Value>& switchChanges) {
  RunState state{.switchChanges = switchChanges};
  for (const auto& [path, shown] : knobPaths) {
    Qel::Value knobs = run.read(path);
    std::erase_if(knobs.members, [&](const Qel::Value::Member& member) {
      return std::ranges::find(shown, member.first) != shown.end();
    });
    if (path == "sim/recirc") {
      pinRecircPorts(knobs, run.read("hardware/duve/system/recirc/duveMivoGrant"));
    }
    if (path == "sim/lag") {
      pinLagNumbers(knobs, run.read("hardware/duve/lag/duveLagStatus"));
    }
    state.knobs.emplace_back(path, std::move(knobs));
  }
  const Qel::Value hwConfig = run.read("mirroring/hwconfig");
  for (const std::string& path : inputPaths) {
    Qel::Value input = run.read(path);
    if (path == "mirroring/config") {
      pinSessionIds(input, hwConfig);
    }
    typePolicyActions(input);
    state.inputs.emplace_back(path, std::move(input));
  }
  return state;
}

/// What a fresh switch of `kind` given `state` holds once its agent has started and settled for `settle` seconds
/// (`wholeSwitchSnapshot`). One event loop runs at a time, so the fresh switch lives in a process of its own, which
/// drops its copy of the run's switch (`run`) first; null if that process fails, with the failure added.
std::optional<HardwareSnapshot> coldStartSnapshot(const SwitchKind& kind, std::unique_ptr<TestSwitch>& run,
                                                  const RunState& state, Qel::Seconds settle) {
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe to a cold start's process: " << std::strerror(errno);
    return std::nullopt;
  }
  std::cout.flush();
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no process for a cold start: " << std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(out[0]);
    run.reset();
    std::string text;
    {
      TestSwitch fresh(fapsYaml(kind));
      for (const Qel::Value& change : state.switchChanges) {
        fresh.inspector().patch("sim/switch", change);
      }
      for (const auto* entities : {&state.knobs, &state.inputs}) {
        for (const auto& [path, value] : *entities) {
          makeHold(fresh, path, value);
        }
      }
      // The stand-ins of other agents answer the inputs from later tasks, as the mirroring agent's forwarding model
      // of a session's targets: once they have, the inputs hold again what the run's hold, whatever the run then did
      // to those answers.
      fresh.loop().settle();
      for (const auto& [path, value] : state.inputs) {
        makeHold(fresh, path, value);
      }
      fresh.start("{}");
      fresh.play(fmt::format("[{{wait: {}}}]", settle));
      for (const auto& [place, content] : wholeSwitchSnapshot(fresh)) {
        text += place;
        text += '\0';
        text += content;
        text += '\0';
      }
    }
    for (std::size_t written = 0; written < text.size();) {
      const ssize_t now = write(out[1], text.data() + written, text.size() - written);
      if (now <= 0) {
        _exit(1);
      }
      written += static_cast<std::size_t>(now);
    }
    // Not `HasFailure()`: the process inherits what failed in the run before it.
    std::cout.flush();
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t got = 0; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the cold start of the same state failed"
                  << (WIFSIGNALED(status) ? fmt::format(", ended by signal {}", WTERMSIG(status)) : "");
    return std::nullopt;
  }
  HardwareSnapshot snapshot;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t placeEnd = text.find('\0', at);
    const std::size_t contentEnd = text.find('\0', placeEnd + 1);
    snapshot[text.substr(at, placeEnd - at)] = text.substr(placeEnd + 1, contentEnd - placeEnd - 1);
    at = contentEnd + 1;
  }
  return snapshot;
}

/// What a start numbers in an order of its own, which the comparison with a cold start renames one to one (see
/// `renumbered`). Each is taken first-free, by the agent or by the peer that answers it, in the order in which the
/// requests come, and a start makes them in an order of its own: the multicast service's group ids, and the
/// destinations and TCAM actions that hold them (a destination by its kind: a multicast or snoop-multicast one holds
/// a group id, a nexthop one the index of a nexthop group, and a port keeps its number); not the ids of the multicast
/// requests, which count each request's changes (`wholeSwitchSnapshot` says instead whether each answer answers its
/// request's last change); the ids of the components that the nexthop groups of policies take, one for each policy
/// class, by which they ask for their multicast groups (kind 24); the ids of the TAP groups' components, by which they
/// are published and ask for their outlifs; the indexes under which TAP aggregation (kind 19) and mirroring (kind 22)
/// ask for multicast groups, each a space of its own, since in mode Jericho the TAP requests count apart from the
/// components (the index of a group of another kind, as 23's, a FAP id, which a start keeps, is renamed one to one too,
/// apart); the outlifs of the TAP groups and of the Jericho-mode tool ports, which the groups' members carry as their
/// VLAN, the egress-resource service's answers (a tool port's outlif among them), and the nexthop groups' indexes,
/// which the peers give, with the nexthop destinations that hold them; the LAG peer's LAG numbers, given first-free
/// as LAGs come, with the LAG destinations that hold them; the TAP group that a destination's action set names. The
/// peers give outlifs from ranges apart, so that one space holds them all. Accelerated sFlow gives each sampled
/// interface a counter first-free as interfaces come, and its egress LIF's OAM entry a counter base by it: each a space
/// of its own.
const std::vector<NumberSpace> coldStartNumbers{
    {"multicast",
     {"sim/multicast > group > #", "hardware/duve/mcastGroup/status > response > * > multicastId > =#",
      "hardware/duve/mivo > * > * > destination > destination > 4 > =#",
      "hardware/duve/mivo > * > * > destination > destination > 7 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 4 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 7 > =#"}},
    {"multicastDestination", {"tcam * > action > 1 > =#"}},
    {"nexthopComponent",
     {"hardware/duve/mivo > sourceComponentIdMap > * > =#", "hardware/duve/mcastGroup/config/* > request > 24,#",
      "hardware/duve/mcastGroup/status > response > 24,#",
      "hardware/duve/mcastGroup/config/* > request > 24,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 24,* > key > index > =#",
      "sim/multicast > group > * > index > 24 > =#"}},
    {"component",
     {"hardware/duve/mivo > destination > #", "hardware/duve/mivo > destination > * > groupId > =#",
      "hardware/duve/mivo > tapPort > * > groupId > =#", "hardware/duve/mivo > session > * > groupId > =#",
      "hardware/duve/mivo > destination > * > actionSetSinglePortDestGroupId > =#",
      "hardware/duve/mivo > portBindingList > #", "hardware/duve/mivo > portBindingList > * > groupId > =#",
      "tapagg/componentstatus > componentGroupId > * > =#", "tapagg/componentstatus > actionSetGroupId > * > =#",
      "hardware/duve/tunnel/tapagg > groupIdOutlifMap > #",
      "hardware/duve/tunnel/tapagg > groupIdOutlifMap > * > groupId > =#"}},
    {"tapAggIndex",
     {"hardware/duve/mcastGroup/config/* > request > 19,#", "hardware/duve/mcastGroup/status > response > 19,#",
      "hardware/duve/mcastGroup/config/* > request > 19,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 19,* > key > index > =#",
      "sim/multicast > group > * > index > 19 > =#"}},
    {"mirroringIndex",
     {"hardware/duve/mcastGroup/config/* > request > 22,#", "hardware/duve/mcastGroup/status > response > 22,#",
      "hardware/duve/mcastGroup/config/* > request > 22,* > key > index > =#",
      "hardware/duve/mcastGroup/status > response > 22,* > key > index > =#",
      "sim/multicast > group > * > index > 22 > =#"}},
    {"otherIndex",
     {"hardware/duve/mcastGroup/config/* > request > * > key > index > =#",
      "hardware/duve/mcastGroup/status > response > * > key > index > =#",
      "sim/multicast > group > * > index > * > =#"}},
    {"outlif",
     {"hardware/duve/mivo > destination > * > outlif > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > outlif > =#",
      "hardware/duve/mivo > toolPortToOutLifMap > * > =#", "hardware/duve/mivo > toolPortToOutLifMap > * > outlif > =#",
      "hardware/duve/mcastGroup/config/* > request > * > portVlan > *,#", "sim/multicast > group > * > member > *,#",
      "tcam * > action > 25 > =#", "hardware/duve/tunnel/tapagg > groupIdOutlifMap > * > outlif > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > arpOutlif > * > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > sflowOutlif > * > =#",
      "hardware/duve/l3/egressResource/status/duvemivo > client > * > tunnelOutlif > * > =#",
      "sim/resourceTable > entry > * > outlif > =#"}},
    // Accelerated sFlow's counters, given out first-free as interfaces come, and the OAM counter bases of the egress
    // LIFs that count with them.
    {"sflowCounter", {"hardware/duve/sflowAccel/sflowPPMapping > intfToCounterIdx > * > =#"}},
    // The requests of the resource table, given out first-free by the accelerator for each application and kind.
    {"tunnelRequest", {"sim/resourceTable > entry > appIdDuveMivoTunnel,1793,#"}},
    {"sflowRequest", {"sim/resourceTable > entry > appIdDuveMivoSflow,2048,#"}},
    {"oamCounterBase", {"chip* > oamCounterBase > =#"}},
    // The ids of the TCAM requests, which the agent gives out in the order that it asks.
    {"tcamRequest",
     {"hardware/duve/tcam/request/mivoTcam > request > * > requestId > =#",
      "hardware/duve/tcam/grantStatus > grant > * > requestId > =#"}},
    {"lagNumber",
     {"hardware/duve/mivo > * > * > destination > destination > 3 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 3 > =#"}},
    {"nexthopIndex",
     {"hardware/nox/nexthopGroup/status/tapagg > nexthopIndex > * > =#",
      "hardware/duve/mivo > * > * > destination > destination > 5 > =#",
      "hardware/duve/mivo > portBindingList > * > portBinding > * > destination > destination > 5 > =#"}},
};

/// What the comparison with a cold start leaves out, each a count of changes or a time, which tells the history and
/// not the state: the versions of records and answers, the platform's count of TCAM key changes, the answers' ids and
/// the last id that the agent gave a TCAM request, and the time of the agent's last cleanup.
bool isCountOrTime(const std::string& place) {
  // Also the tunnels' counts with their time: the command line's last counts of a tunnel stay after the tunnel goes,
  // and a start publishes counts only when the command line asks again.
  if (place.starts_with("hardware/duve/mivo > tapTunnelCounter")) {
    return true;
  }
  for (const std::string_view leaf :
       {" > versionNum", " > version", " > responseId", " > tcamKeyVersion", " > lastRequestId"}) {
    if (place.ends_with(leaf)) {
      return true;
    }
  }
  return place == "hardware/duve/mivo > doCleanup";
}

/// What the run holds on purpose that a cold start of the same state lacks: left out of the run where the cold start
/// lacks it or holds 0.
bool keptOnPurpose(const std::string& place) {
  // A share's mask, once set up for a FAP, is never taken away; a start sets up only those that it uses.
  if (place.starts_with("hardware/duve/shared-table/") && place.find(" > entryMask > ") != std::string::npos) {
    return true;
  }
  // The label service's client type, which postcard telemetry gives its clients when it first runs; nothing takes it
  // away, and a start that never runs postcard telemetry leaves it 0.
  if (place.starts_with("hardware/duve/ipkgvLabel/config/") && place.ends_with(" > ipkgvType")) {
    return true;
  }
  // The GRE payload type's virtual register of a FAP stays as written when the FAP leaves.
  return place.starts_with("hardware/duve/virtualRegister/config/DuveMivo > config > ");
}

/// The registers of a port's MAC that TAP aggregation writes, each with its field and the default that it gives a port
/// that is no tap port.
struct MacDefault {
  std::string_view table;
  std::string_view field;
  U64 value;
};
const std::vector<MacDefault> macDefaults{{"CdmacRsvMask", "mask", 0x20858},
                                          {"ClportMacRsvMask", "mask", 0x20858},
                                          {"CdmacRxMaxSize", "rxMaxSize", 16360},
                                          {"ClmacRxMaxSize", "rxMaxSize", 16360}};
/// The port table whose LLR profile a tap port's VXLAN stripping writes; an entry of 16 bits holds four ports.
constexpr std::string_view ptcTable = "IppeLlrPtcTable";
constexpr unsigned ptcProfileBits = 4;

/// The identifiers that a MAC register takes: the NIF ports of a chip, below the largest count of any chip.
constexpr U16 nifPortBound = 1280;

/// The snapshot's place of each MAC register entry that a FAP's chip has, with its table; several NIF ports may share
/// one.
std::map<std::string, std::string_view> macPlaces(U16 fap, Hardware::ChipType chipType) {
  std::map<std::string, std::string_view> places;
  for (const MacDefault& mac : macDefaults) {
    const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(mac.table);
    for (U16 nif = 0; table && nif < nifPortBound; ++nif) {
      if (const auto at = table->address(chipType, {.identifier = nif})) {
        places.emplace(
            fmt::format("chip {} block {} access {} address {:#x}", fap, at->dstBlk, at->accType, at->schanAddr),
            mac.table);
      }
    }
  }
  return places;
}

/// Every place of a port's MAC or PTC entry that a port holds now: the snapshot's place of each MAC register of its
/// NIF port, and "PTC fap core entry"; and each FAP port and egress queue pair that a port holds, "port fap core
/// fapPort" and "qpair fap core pair".
std::set<std::string> portPlacesHeld(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* nifPorts = status.find("nifPortId");
  const Qel::Value* systemPorts = status.find("systemPhyPortId");
  const Qel::Value* portMap = status.find("portMap");
  const AsicUtils::AccessorClass* ptc = AsicUtils::Catalogue::find(ptcTable);
  const Qel::Value tmMapping = sw.read("hardware/duve/tm/mapping");
  const Qel::Value* portTmMap = tmMapping.find("portTmMap");
  std::set<std::string> held;
  for (const auto& [intf, systemPort] :
       systemPorts && systemPorts->isMap() ? systemPorts->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* at = portMap ? portMap->find(systemPort.stringValue()) : nullptr;
    const auto fap = at ? static_cast<U16>(at->find("fapId")->asUnsigned(std::numeric_limits<U16>::max())) : 0;
    const Sim::ChipStore* chip = at ? sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(fap)) : nullptr;
    if (!chip) {
      continue;
    }
    const Qel::Value* nif = nifPorts ? nifPorts->find(intf) : nullptr;
    for (const MacDefault& mac : nif ? macDefaults : std::vector<MacDefault>{}) {
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(mac.table);
      const auto place =
          table ? table->address(chip->chipType(), {.identifier = static_cast<U16>(nif->asUnsigned(nifPortBound))})
                : std::nullopt;
      if (place) {
        held.insert(fmt::format("chip {} block {} access {} address {:#x}", fap, place->dstBlk, place->accType,
                                place->schanAddr));
      }
    }
    const auto field = ptc ? ptc->field(chip->chipType(), "llrPtcProfile") : std::nullopt;
    const U64 portsPerEntry = field ? std::max<U64>(field->width / ptcProfileBits, 1) : 1;
    const U64 fapPort = at->find("fapPortId")->asUnsigned(std::numeric_limits<U32>::max());
    held.insert(fmt::format("PTC {} {} {}", fap, at->find("core")->stringValue(), fapPort / portsPerEntry));
    held.insert(fmt::format("port {} {} {}", fap, at->find("core")->stringValue(), fapPort));
    const Qel::Value* tm = portTmMap ? portTmMap->find(systemPort.stringValue()) : nullptr;
    const Qel::Value* base = tm ? tm->find("baseQPair") : nullptr;
    const Qel::Value* count = tm ? tm->find("numQPairs") : nullptr;
    for (U64 pair = base ? base->asUnsigned(std::numeric_limits<U32>::max()) : 0,
             end = pair + (count ? count->asUnsigned(std::numeric_limits<U32>::max()) : 0);
         pair < end; ++pair) {
      held.insert(fmt::format("qpair {} {} {}", fap, at->find("core")->stringValue(), pair));
    }
  }
  return held;
}

/// The bits of a chip entry's text, the hexadecimal bytes of its image from the lowest; none if it holds more than 64.
std::optional<U64> imageBits(const std::string& text) {
  if (text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  U64 bits = 0;
  for (std::size_t byte = 0; byte < text.size() / 2; ++byte) {
    const U64 value = std::stoull(text.substr(2 * byte, 2), nullptr, 16);
    if (byte >= sizeof bits) {
      if (value != 0) {
        return std::nullopt;
      }
      continue;
    }
    bits |= value << (8 * byte);
  }
  return bits;
}

/// Leaves out of the run the MAC and PTC entries that it holds on purpose where the cold start holds nothing:
/// - Once TAP aggregation is off, a MAC register that holds exactly the default that TAP aggregation gives a port that
///   is no tap port: a start with it off writes no MAC, and the chips read 0 from reset.
/// - An entry at a place that no port holds since a restart's patch changed the port lists (`leftByRestart`): it keeps
///   what the agent before the restart wrote, for no start writes where no port is. Run time clears such a place
///   itself when its port moves away.
void exceptPortPlacesKept(TestSwitch& sw, const std::set<std::string>& leftByRestart, HardwareSnapshot& run,
                          const HardwareSnapshot& cold) {
  const Qel::Value tapConfig = sw.read("tapagg/cliconfig");
  const Qel::Value* mode = tapConfig.find("mode");
  const bool tapOff = !mode || mode->asUnsigned(std::numeric_limits<U32>::max()) == 0;
  const std::set<std::string> held = leftByRestart.empty() ? std::set<std::string>{} : portPlacesHeld(sw);
  std::map<U16, std::map<std::string, std::string_view>> macs;
  std::erase_if(run, [&](const auto& entry) {
    const auto& [place, text] = entry;
    unsigned fap = 0;
    if (cold.contains(place) || std::sscanf(place.c_str(), "chip %u ", &fap) != 1) {
      return false;
    }
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
    if (!chip) {
      return false;
    }
    auto [of, added] = macs.try_emplace(static_cast<U16>(fap));
    if (added) {
      of->second = macPlaces(static_cast<U16>(fap), chip->chipType());
    }
    const auto mac = of->second.find(place);
    std::optional<std::string> heldPlace = mac != of->second.end() ? std::optional(place) : std::nullopt;
    unsigned core = 0;
    unsigned index = 0;
    const std::string name = heldPlace || leftByRestart.empty() ? "" : chipEntryName(sw, place);
    if (const std::size_t at = name.find(fmt::format(" {} \"", ptcTable));
        at != std::string::npos &&
        std::sscanf(name.c_str() + at + ptcTable.size() + 2, "\"%u,0,%u\"", &core, &index) == 2) {
      heldPlace = fmt::format("PTC {} {} {}", fap, core, index);
    }
    if (heldPlace && leftByRestart.contains(*heldPlace) && !held.contains(*heldPlace)) {
      return true;
    }
    const auto bits = imageBits(text);
    return tapOff && mac != of->second.end() && bits &&
           *bits == std::ranges::find(macDefaults, mac->second, &MacDefault::table)->value;
  });
}

/// What the run did that a start of its final state cannot know, and which leaves entries on purpose.
struct RunHistory {
  /// The places of MAC and PTC entries, FAP ports and queue pairs (`portPlacesHeld`) that no port has held since a
  /// restart's patch changed the port lists, or since a port list changed while what clears them could not run before
  /// the agent's operations ended or its FAP changed: the coprocessor held them until a restart, a change of the FAPs'
  /// families (`familiesThere`) or of a FAP, or the families changed in the same step; and the FAP ports and queue
  /// pairs that a port list left on a Jericho2 FAP beside a Jericho3 FAP, which mirroring does not serve.
  std::set<std::string> leftByRestart;
  /// The places that a port list left while the coprocessor held or was away, which it clears once it runs.
  std::set<std::string> clearingHeld;
  /// Each FAP port ever granted to mirroring as a recycle port, and each that was ever an accelerator's trap
  /// interface: fap, core and FAP port.
  std::set<std::tuple<U64, U64, U64>> mirroringRecyclePorts;
  std::set<std::tuple<U64, U64, U64>> trapPorts;
  /// Whether a Jericho2 FAP was ever there.
  bool jericho2Seen = false;
  /// Whether a restart's patch changed the mirror sessions while no agent ran.
  bool sessionsChangedWhileDown = false;
  /// Whether a Jericho3 FAP is there, and the RX mirror profiles of the Jericho2 FAPs as the first of them found them.
  bool jericho3There = false;
  std::map<std::string, std::string> rxProfilesKept;
};

/// The FAP, core and FAP port of `intf`, if it has a system port.
std::optional<std::tuple<U64, U64, U64>> fapPortAt(const Qel::Value& duveStatus, const std::string& systemPort) {
  const Qel::Value* portMap = duveStatus.find("portMap");
  const Qel::Value* at = portMap ? portMap->find(systemPort) : nullptr;
  if (!at) {
    return std::nullopt;
  }
  const auto number = [&](std::string_view name) {
    return at->find(name)->asUnsigned(std::numeric_limits<U32>::max());
  };
  return std::tuple{number("fapId"), number("core"), number("fapPortId")};
}

std::optional<std::tuple<U64, U64, U64>> fapPortOf(const Qel::Value& duveStatus, const std::string& intf) {
  const Qel::Value* systemPorts = duveStatus.find("systemPhyPortId");
  const Qel::Value* systemPort = systemPorts ? systemPorts->find(intf) : nullptr;
  return systemPort ? fapPortAt(duveStatus, systemPort->stringValue()) : std::nullopt;
}

/// A chip entry of a snapshot's place: its table, its key and its chip.
struct NamedEntry {
  std::string table;
  U64 instance = 0;
  U64 array = 0;
  U64 index = 0;
  U64 fap = 0;
  Hardware::ChipType chipType{};
};

/// The tables that the entries kept on purpose are of.
constexpr std::array keptTables{"IppePinfoLlr",
                                "Gen5EtppaOutPerPortTable",
                                "SnifActionTable",
                                "SnifSysHeaderInfoTable",
                                "IppdStatSampleCodeToCmd",
                                "IhbSnifActProfile",
                                "SnoopCodeToCmd",
                                "MirrQpToChannelMap",
                                "TxLlMirrorProfile",
                                "IhpLlMirrorProfile",
                                "IreCtxtMap",
                                "IreIntfConfig"};

/// The entry of `keptTables` at a snapshot's chip place; null for a place of none of them.
std::optional<NamedEntry> namedEntry(TestSwitch& sw, const std::string& place) {
  unsigned fap = 0;
  Sim::ChipStore::Location at;
  if (std::sscanf(place.c_str(), "chip %u block %u access %u address %x", &fap, &at.dstBlk, &at.accType,
                  &at.schanAddr) != 4) {
    return std::nullopt;
  }
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  if (!chip) {
    return std::nullopt;
  }
  // Built once for each chip type: the places of the tables' entries.
  static std::map<Hardware::ChipType, std::map<Sim::ChipStore::Location, NamedEntry>> byChip;
  auto [known, added] = byChip.try_emplace(chip->chipType());
  if (added) {
    for (const char* name : keptTables) {
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(name);
      for (const AsicUtils::Position& position :
           table ? table->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
        if (const auto location = Sim::ChipStore::Location::of(*table, chip->chipType(), position)) {
          known->second.emplace(*location, NamedEntry{name, position.identifier, position.arrayIndex,
                                                      position.tableEntry, 0, chip->chipType()});
        }
      }
    }
  }
  const auto found = known->second.find(at);
  if (found == known->second.end()) {
    return std::nullopt;
  }
  NamedEntry entry = found->second;
  entry.fap = fap;
  return entry;
}

/// Whether a chip entry's text is exactly the image of `fields` (name and value in hexadecimal; all else 0), where the
/// chip has each field.
bool holdsExactly(const NamedEntry& entry, const std::string& text,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  if (!table || text.size() % 2 != 0) {
    return false;
  }
  Sim::ChipStore::Image expected(text.size() / 2);
  for (const auto& [name, value] : fields) {
    const auto field = table->field(entry.chipType, name);
    const auto raw = Raw1024::parse(value);
    if (field && raw) {
      field->encode(expected, *raw);
    }
  }
  return hexImage(expected) == text;
}

/// `text`, an entry's image in hexadecimal, with its field `name` set to `value`; nothing if the table has no such
/// field.
std::optional<std::string> withField(const NamedEntry& entry, const std::string& text, std::string_view name,
                                     std::string_view value) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  const auto field = table ? table->field(entry.chipType, name) : std::nullopt;
  const auto raw = Raw1024::parse(value);
  if (!field || !raw || text.size() % 2 != 0) {
    return std::nullopt;
  }
  Sim::ChipStore::Image image = imageOfHex(text);
  field->encode(image, *raw);
  return hexImage(image);
}

/// The field `name` of an entry whose text begins with its image in hexadecimal; none if the table has no such field.
std::optional<U64> fieldOf(const NamedEntry& entry, const std::string& text, std::string_view name) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry.table);
  const auto field = table ? table->field(entry.chipType, name) : std::nullopt;
  const std::string image = text.substr(0, text.find(' '));
  if (!field || image.size() % 2 != 0) {
    return std::nullopt;
  }
  return field->decode(imageOfHex(image)).bits(0, field->width);
}

/// Where the IRE context rows of a FAP and core's recycle channels begin, as its chip holds it.
std::optional<U64> recycleBase(TestSwitch& sw, U64 fap, U64 core) {
  const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)));
  const AsicUtils::AccessorClass* ire = AsicUtils::Catalogue::find("IreIntfConfig");
  const auto field = chip && ire ? ire->field(chip->chipType(), "interfaceEgqPri1BaseAddr") : std::nullopt;
  for (const AsicUtils::Position& position :
       field ? ire->positions(chip->chipType()) : std::vector<AsicUtils::Position>{}) {
    const auto location = Sim::ChipStore::Location::of(*ire, chip->chipType(), position);
    if (position.identifier == core && location) {
      return field->decode(chip->read(*location, ire->create(chip->chipType())->image().size())).bits(0, field->width);
    }
  }
  return std::nullopt;
}

/// The trap row of a port that nothing traps any more: trap code 9, strength 0, and the shares that hold it.
constexpr std::string_view plainTrapShare = "0x2400000000";
bool isPlainTrapRow(const NamedEntry& entry, const std::string& text) {
  return entry.table == "IppePinfoLlr" && entry.array == 0 &&
         holdsExactly(entry, text, {{"defaultCpuTrapCode", "0x9"}});
}

/// The FAP of the share entry `place`.
std::optional<Hardware::Duve::FapId> shareEntryFap(const std::string& place) {
  const std::size_t entry = place.find(" entry ");
  unsigned fap = 0;
  if (!place.starts_with("hardware/duve/shared-table/") || entry == std::string::npos ||
      std::sscanf(place.c_str() + entry, " entry %u,", &fap) != 1) {
    return std::nullopt;
  }
  return Hardware::Duve::FapId(static_cast<U16>(fap));
}

/// The share entry `place` of a PinfoLlr share: its table, and its FAP, FAP port and core.
std::optional<std::tuple<std::string, U64, U64, U64>> pinfoShareEntry(const std::string& place) {
  constexpr std::string_view prefix = "hardware/duve/shared-table/PinfoLlr/";
  std::array<char, 64> share{};
  U64 fap = 0;
  U64 port = 0;
  U64 array = 0;
  U64 core = 0;
  if (!place.starts_with(prefix) ||
      std::sscanf(place.c_str() + prefix.size(), "%63s entry %" SCNu64 ",%" SCNu64 ",%" SCNu64 ",%" SCNu64,
                  share.data(), &fap, &port, &array, &core) != 5 ||
      array != 0) {
    return std::nullopt;
  }
  return std::tuple{std::string(share.data()), fap, port, core};
}

/// The FAP types that are there now.
std::set<U64> fapTypesThere(TestSwitch& sw) {
  std::set<U64> types;
  for (U16 id = 0; id < 64; ++id) {
    if (const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id))) {
      types.insert(Hardware::Duve::chipTypeToFapType(chip->chipType()));
    }
  }
  return types;
}

/// What decides the agent's choice of operations: the FAP types there, and whether a FAP of revision major 11 is (the
/// first such Jericho3 FAP puts accelerated sFlow in its FPP mode, and the last takes it out). A change of either
/// takes the agent's operations down and starts them again.
std::pair<std::set<U64>, bool> familiesThere(TestSwitch& sw) {
  constexpr U64 fppRevMajor = 11;
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* majors = status.find("fapRevMajor");
  return {fapTypesThere(sw), majors && majors->find(std::to_string(fppRevMajor)) != nullptr};
}

/// Notes after a step what it did that `RunHistory` keeps.
void noteHistory(TestSwitch& sw, const std::string& step, RunHistory& history) {
  if (step.starts_with("{restart:") && step.find("mirroring/config") != std::string::npos) {
    history.sessionsChangedWhileDown = true;
  }
  const Qel::Value grants = sw.read("hardware/duve/system/recirc/duveMivoGrant");
  const Qel::Value* clients = grants.find("client");
  const Qel::Value* mirroring = clients ? clients->find("mirroring") : nullptr;
  const Qel::Value* granted = mirroring ? mirroring->find("grant") : nullptr;
  for (const auto& [session, grant] :
       granted && granted->isMap() ? granted->asMap() : std::vector<Qel::Value::Member>{}) {
    const Qel::Value* ports = grant.find("recircPort");
    for (const auto& [port, there] : ports && ports->isMap() ? ports->asMap() : std::vector<Qel::Value::Member>{}) {
      U64 fap = 0;
      U64 fapPort = 0;
      U64 core = 0;
      if (std::sscanf(port.c_str(), "%" SCNu64 ",%" SCNu64 ",%" SCNu64, &fap, &fapPort, &core) == 3) {
        history.mirroringRecyclePorts.insert({fap, core, fapPort});
      }
    }
  }
  const Qel::Value agent = sw.read("sim/agent");
  const Qel::Value* accel = agent.find("sflowAccel");
  const Qel::Value* resources = accel ? accel->find("sflowAccelResMgrConfig") : nullptr;
  const Qel::Value* trapIntf = resources ? resources->find("trapIntf") : nullptr;
  if (accel) {
    // A FAP's Eventor port is the one port that becomes a trap interface, and it may be one only within a step: a
    // FAP that a step makes ready and takes down again leaves its plain trap row behind.
    const Qel::Value duveStatus = sw.read("hardware/duve/system/status/duve");
    std::vector<std::optional<std::tuple<U64, U64, U64>>> ports;
    for (const Qel::Value& intf : trapIntf && trapIntf->isList() ? trapIntf->items : std::vector<Qel::Value>{}) {
      ports.push_back(fapPortOf(duveStatus, intf.asText()));
    }
    const Qel::Value* eventorPorts = duveStatus.find("eventorPort");
    for (const auto& [fap, port] :
         eventorPorts && eventorPorts->isMap() ? eventorPorts->asMap() : std::vector<Qel::Value::Member>{}) {
      ports.push_back(fapPortAt(duveStatus, port.stringValue()));
    }
    for (const auto& at : ports) {
      if (at) {
        history.trapPorts.insert(*at);
      }
    }
  }
  for (U16 id = 0; id < 64; ++id) {
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(id));
    history.jericho2Seen = history.jericho2Seen || (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) ==
                                                                Hardware::Duve::fapTypeJericho2);
  }
  const bool jericho3There = fapTypesThere(sw).contains(Hardware::Duve::fapTypeJericho3);
  if (jericho3There && !history.jericho3There) {
    for (const auto& [place, text] : hardwareSnapshot(sw)) {
      const auto entry = namedEntry(sw, place);
      if (entry && entry->table == "IhpLlMirrorProfile" &&
          Hardware::Duve::chipTypeToFapType(entry->chipType) == Hardware::Duve::fapTypeJericho2) {
        history.rxProfilesKept.emplace(place, text);
      }
    }
  } else if (!jericho3There) {
    history.rxProfilesKept.clear();
  }
  history.jericho3There = jericho3There;
}

/// Leaves out of the run what it holds on purpose where the cold start holds nothing, each narrowly:
/// - A share's entry of a FAP that is not there, while its writer runs: the platform keeps it for a chip of its type
/// that
///   comes back, and the writer writes it again for the chip that comes (docs/architecture.md).
/// - At each FAP port 201 and up ever granted to mirroring as a recycle port, the port's plain trap row (trap code 9,
///   strength 0) and its share in `DuveMivoActionTrap`: releasing the recycle port writes the port's plain values back
///   (overwritten, not removed), and the shares outlive the agent.
/// - The same trap row and share at a former trap interface of the accelerator, or at an Eventor port of a FAP while
///   the accelerator's machines run (the one port that becomes a trap interface, maybe within a step): taking a port
///   out of `trapIntf` writes trap code 9 with strength 0 there, and nothing removes it. Where a later user of such a
///   port writes its own fields there, as egress sFlow does on a recirculation port, the trap code 9 stays under them.
/// - Once the last Jericho2 FAP has gone, on the Jericho3 FAPs that stay (where postcard serves no FAP), postcard's
///   snoop path (sniff profile 15 and snoop code 177) as postcard last wrote it: a start makes no postcard client, and
///   what a start leaves alone stays as run time left it.
/// - On a Jericho2 FAP beside a Jericho3 FAP, each RX mirror profile that it held when the first Jericho3 FAP came: the
///   start that the Jericho3 FAP brought manages the Jericho3 family alone, and what a start leaves alone stays as run
///   time left it (docs/scenarios.md: a Jericho2 FAP "keeps the RX sources it had then").
/// - The null command of an accelerated sniff profile 2 to 18, written when the profile goes (its Eventor port or
///   status goes, the accelerator stops, the last collector goes, a LAG's profile goes): behind probability 0, which a
///   start gives every such profile, it is inert. Written beside a first-generation Jericho FAP, its system header
///   holds that FAP's fields, and it stays so when the Jericho FAP leaves.
/// - After a restart whose patch changed the port lists (`leftByRestart`), a queue pair's channel and a port's RX or TX
///   mirror profile at a queue pair or FAP port that no port holds, and the IRE context row (with its share entry) of
///   such a queue pair's recycle channel; and after a restart whose patch changed the
///   sessions, a TX profile of "none" (7) at every VLAN index of a port: the new agent does not know the old FAP
///   ports nor the sessions gone while it was down, no start writes where no port is, and with no session every TX
///   profile leads nowhere. Run time clears such places itself.
void exceptLeftOnPurpose(TestSwitch& sw, const RunHistory& history, HardwareSnapshot& run,
                         const HardwareSnapshot& cold) {
  const std::set<U64> types = fapTypesThere(sw);
  const bool jericho2Gone = history.jericho2Seen && !types.contains(Hardware::Duve::fapTypeJericho2);
  const std::set<std::string> held = history.leftByRestart.empty() ? std::set<std::string>{} : portPlacesHeld(sw);
  const auto leftByRestart = [&](const std::string& place) {
    return history.leftByRestart.contains(place) && !held.contains(place);
  };
  // The IRE context rows of the recycle channels of queue pairs that no port holds since a restart's patch: each
  // FAP and core's rows stand at its base address plus the channel.
  std::set<std::tuple<U64, U64, U64>> recycleRowsLeft;
  if (!history.leftByRestart.empty()) {
    std::map<std::pair<U64, U64>, std::set<U64>> channels;
    for (const auto& [place, text] : run) {
      const auto entry = namedEntry(sw, place);
      if (entry && entry->table == "MirrQpToChannelMap" &&
          leftByRestart(fmt::format("qpair {} {} {}", entry->fap, entry->instance, entry->index))) {
        if (const auto channel = fieldOf(*entry, text, "channel")) {
          channels[{entry->fap, entry->instance}].insert(*channel);
        }
      }
    }
    for (const auto& [at, left] : channels) {
      const auto base = recycleBase(sw, at.first, at.second);
      for (const U64 channel : base ? left : std::set<U64>{}) {
        recycleRowsLeft.emplace(at.first, at.second, *base + channel);
      }
    }
  }
  constexpr U64 firstRecyclePort = 201;
  constexpr U64 firstAccelProfile = 2;
  constexpr U64 lastAccelProfile = 18;
  constexpr U64 snifTypeSampled = 2;
  constexpr U64 sysHeaderProfilesPerType = 32;
  const auto plainTrapPort = [&](const std::tuple<U64, U64, U64>& at) {
    return (std::get<2>(at) >= firstRecyclePort && history.mirroringRecyclePorts.contains(at)) ||
           history.trapPorts.contains(at);
  };
  // A port whose plain trap code was written back keeps it under what a later user of the port writes there.
  for (auto& [place, text] : run) {
    const auto there = cold.find(place);
    const auto entry = there != cold.end() && there->second != text ? namedEntry(sw, place) : std::nullopt;
    if (entry && entry->table == "IppePinfoLlr" && entry->array == 0 &&
        plainTrapPort({entry->fap, entry->instance, entry->index}) &&
        withField(*entry, text, "defaultCpuTrapCode", "0x0") == there->second &&
        withField(*entry, text, "defaultCpuTrapCode", "0x9") == text) {
      text = there->second;
    }
  }
  std::erase_if(run, [&](const auto& item) {
    const auto& [place, text] = item;
    if (cold.contains(place)) {
      return false;
    }
    if (const auto fap = shareEntryFap(place); fap && !sw.peer<Sim::Chips>().chip(*fap)) {
      return true;
    }
    if (const auto share = pinfoShareEntry(place)) {
      const auto& [table, fap, port, core] = *share;
      return table == "DuveMivoActionTrap" && text == plainTrapShare && plainTrapPort({fap, core, port});
    }
    unsigned rowFap = 0;
    unsigned rowIndex = 0;
    unsigned rowCore = 0;
    if (std::sscanf(place.c_str(), "hardware/duve/shared-table/IreCtxtMap/DuveMivoIreCtxtMapPtc entry %u,%u,0,%u",
                    &rowFap, &rowIndex, &rowCore) == 3) {
      return recycleRowsLeft.contains({rowFap, rowCore, rowIndex});
    }
    const auto entry = namedEntry(sw, place);
    if (!entry) {
      return false;
    }
    const std::tuple<U64, U64, U64> port{entry->fap, entry->instance, entry->index};
    if (isPlainTrapRow(*entry, text) && plainTrapPort(port)) {
      return true;
    }
    if (const auto kept = history.rxProfilesKept.find(place); kept != history.rxProfilesKept.end()) {
      return kept->second == text;
    }
    const Sim::ChipStore* chip = sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(entry->fap)));
    if (jericho2Gone && chip &&
        Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho3 &&
        isPostcardSnoopPath(sw, place)) {
      return true;
    }
    if (entry->table == "SnifActionTable" && entry->array == snifTypeSampled && entry->index >= firstAccelProfile &&
        entry->index <= lastAccelProfile) {
      return holdsExactly(*entry, text, {{"destination", "0x1fffff"}, {"destinationOw", "0x1"}}) ||
             holdsExactly(*entry, text, {{"destination", "0x1fffff"}});
    }
    const U64 profile = entry->index % sysHeaderProfilesPerType;
    if (entry->table == "SnifSysHeaderInfoTable" && entry->index / sysHeaderProfilesPerType == 1 &&
        profile >= firstAccelProfile && profile <= lastAccelProfile) {
      // Beside a first-generation Jericho FAP the command carries that FAP's system header fields.
      return holdsExactly(*entry, text,
                          {{"newSystemHeader", "0x180000000000000000000000000000"},
                           {"ftmhBaseSelect", "0x1800000000"},
                           {"tmActionTypeEn", "0x3"},
                           {"keepIncomingSystemHeadrs", "0x1"}}) ||
             holdsExactly(*entry, text,
                          {{"newSystemHeader", "0x1800000000000000000000000000"},
                           {"ftmhBaseSelect", "0x18000000"},
                           {"mcidOrMcrepidxOrOutlifEn", "0x18000"},
                           {"jTmActionTypeEn", "0x3"},
                           {"keepIncomingSystemHeadrs", "0x1"}});
    }
    if (entry->table == "IppdStatSampleCodeToCmd" && entry->array == 0 && entry->index >= firstAccelProfile &&
        entry->index <= lastAccelProfile) {
      return holdsExactly(*entry, text, {{"statSamplingCommand", fmt::format("{:#x}", entry->index)}});
    }
    const auto at = [&](std::string_view kind, U64 index) {
      return fmt::format("{} {} {} {}", kind, entry->fap, entry->instance, index);
    };
    if (entry->table == "MirrQpToChannelMap") {
      return leftByRestart(at("qpair", entry->index));
    }
    if (entry->table == "TxLlMirrorProfile") {
      return leftByRestart(at("port", entry->index)) ||
             (history.sessionsChangedWhileDown && text.ends_with(" profiles 7 7 7 7 7 7 7 7"));
    }
    if (entry->table == "IreCtxtMap") {
      return recycleRowsLeft.contains({entry->fap, entry->instance, entry->index});
    }
    if (entry->table == "IhpLlMirrorProfile") {
      constexpr U64 vlanIndexes = 8;
      const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find(entry->table);
      const U64 ports = table ? table->create(entry->chipType)->entries() / vlanIndexes : 0;
      return ports && leftByRestart(at("port", entry->index % ports));
    }
    return false;
  });
}

/// Leaves out of both sides what a start programs for a postcard policy that run time refused and the cold start
/// installed: a refused policy is failed and undone at once, and nothing keeps it pending, so room, a database or a
/// label service that comes back brings it back only with the next start (as `exceptRefusedPostcardPolicies` for the
/// restart). Then its published outcome, its database's TCAM entries, the snoop path of the policies' copies, the
/// interfaces published as carrying a policy and the label requests differ on purpose.
void exceptRefusedPostcardPolicies(TestSwitch& sw, HardwareSnapshot& run, HardwareSnapshot& cold) {
  const std::string status = "/postcardtelemetry/samplePolicies/status/duvePostcard > policy > ";
  std::set<unsigned> databases;
  std::set<std::string> policies;
  for (const auto& [name, outcome] : postcardOutcomes(sw)) {
    const auto installed = cold.find(status + name + " > statusType");
    if (outcome.refused && installed != cold.end() && installed->second == "0") {
      policies.insert(name);
      databases.insert(outcome.database);
    }
  }
  if (policies.empty()) {
    return;
  }
  const auto leftOut = [&](const auto& entry) {
    const std::string& place = entry.first;
    std::array<char, 32> fap{};
    unsigned database = 0;
    if (std::sscanf(place.c_str(), "tcam %31s database %u ", fap.data(), &database) == 2) {
      return databases.contains(database);
    }
    return std::ranges::any_of(policies,
                               [&](const std::string& policy) { return place.starts_with(status + policy + " > "); }) ||
           place.starts_with("hardware/duve/mivo > postcardIntf") || place.starts_with("hardware/duve/ipkgvLabel/") ||
           isPostcardSnoopPath(sw, place);
  };
  std::erase_if(run, leftOut);
  std::erase_if(cold, leftOut);
}

/// The recirculation requests that the run keeps on purpose where a start now makes none. The fresh switch holds them
/// as an earlier agent left them, so that its start takes them over as the run's did; null when there are none.
/// - Those of the sessions with several targets, once no Jericho2 FAP is there or a Jericho FAP is: a request goes only
///   with its session or its targets, and a start keeps the request of a session that is still configured
///   (docs/scenarios.md: the session "keeps its request, and the port, while it has several targets").
/// - Egress sFlow's of a Jericho2 FAP beside a Jericho3 FAP, which the start that the Jericho3 FAP brought no longer
///   manages: it takes over the port granted there and keeps it while a port of that FAP and core is sampled
///   (docs/scenarios.md).
std::optional<Qel::Value> recircRequestsKept(TestSwitch& sw) {
  const std::set<U64> types = fapTypesThere(sw);
  const Qel::Value requests = sw.read("hardware/duve/system/recirc/duveMivoRequest");
  const Qel::Value* clients = requests.find("client");
  const auto requestsOf = [&](const char* client) {
    const Qel::Value* dir = clients ? clients->find(client) : nullptr;
    const Qel::Value* byName = dir ? dir->find("request") : nullptr;
    return byName && byName->isMap() ? byName->asMap() : std::vector<Qel::Value::Member>{};
  };
  Qel::Value kept = Qel::Value::map();
  if (!types.contains(Hardware::Duve::fapTypeJericho2) || types.contains(Hardware::Duve::fapTypeJericho)) {
    const Qel::Value config = sw.read("mirroring/config");
    const Qel::Value* sessions = config.find("session");
    Qel::Value mirroring = Qel::Value::map();
    for (const auto& [name, request] : requestsOf("mirroring")) {
      const Qel::Value* session = sessions ? sessions->find(name) : nullptr;
      const Qel::Value* targets = session ? session->find("targetIntf") : nullptr;
      const std::size_t count = !targets ? 0 : targets->isList() ? targets->items.size() : targets->members.size();
      if (count >= 2) {
        mirroring.add(name, request);
      }
    }
    if (!mirroring.members.empty()) {
      Qel::Value dir = Qel::Value::map();
      dir.add("request", std::move(mirroring));
      kept.add("mirroring", std::move(dir));
    }
  }
  if (types.contains(Hardware::Duve::fapTypeJericho3)) {
    Qel::Value egressSflow = Qel::Value::map();
    for (const auto& [name, request] : requestsOf("egressSflow")) {
      unsigned fap = 0;
      unsigned core = 0;
      const Sim::ChipStore* chip = std::sscanf(name.c_str(), "EgressSflow%u/%u", &fap, &core) == 2
                                       ? sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)))
                                       : nullptr;
      if (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho2) {
        egressSflow.add(name, request);
      }
    }
    if (!egressSflow.members.empty()) {
      Qel::Value dir = Qel::Value::map();
      dir.add("request", std::move(egressSflow));
      kept.add("egressSflow", std::move(dir));
    }
  }
  if (kept.members.empty()) {
    return std::nullopt;
  }
  Qel::Value all = Qel::Value::map();
  all.add("client", std::move(kept));
  return all;
}

/// Filtered sampling's in-LIF requests (feature 34) on the TCAMs of Jericho2 FAPs beside a Jericho3 FAP, which the run
/// keeps where a start now makes none: the start that the Jericho3 FAP brought manages the Jericho3 family alone, and
/// its reconciliation takes away only the requests that no port carries any more. The fresh switch holds them as an
/// earlier agent left them; null when there are none.
std::optional<Qel::Value> inLifRequestsKept(TestSwitch& sw) {
  if (!fapTypesThere(sw).contains(Hardware::Duve::fapTypeJericho3)) {
    return std::nullopt;
  }
  constexpr unsigned filteredSampling = 34;
  constexpr unsigned tcamsPerFap = 6;
  const Qel::Value config = sw.read(inLifRequestPath);
  const Qel::Value* requests = config.find("request");
  Qel::Value kept = Qel::Value::map();
  for (const auto& [key, request] :
       requests && requests->isMap() ? requests->asMap() : std::vector<Qel::Value::Member>{}) {
    const std::size_t last = key.rfind(',');
    const std::size_t middle = last == std::string::npos ? std::string::npos : key.rfind(',', last - 1);
    unsigned tcam = 0;
    unsigned feature = 0;
    if (middle == std::string::npos || std::sscanf(key.c_str() + middle, ",%u,%u", &tcam, &feature) != 2 ||
        feature != filteredSampling) {
      continue;
    }
    const Sim::ChipStore* chip =
        sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(tcam / tcamsPerFap)));
    if (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho2) {
      kept.add(key, request);
    }
  }
  if (kept.members.empty()) {
    return std::nullopt;
  }
  Qel::Value all = Qel::Value::map();
  all.add("request", std::move(kept));
  return all;
}

/// What accelerated sFlow records of its choices that a start takes up again, as the run records it; the fresh switch
/// holds it as an earlier agent left it, and null stands for none:
/// - the VRF whose collectors it serves, while that VRF still sends with a source address: a start takes the recorded
///   VRF up again rather than choosing anew, and the choice of a first start may fall on another VRF of the same
///   address;
/// - the UDP session of each collector port: a start keeps the session of every port that is still collected, and a
///   first start gives them out first-free in the order of its collectors, not of the history. A session's index
///   stands inside the tunnels' keys and resource-table words, where no renaming reaches; a start still drops the
///   sessions of ports that are no longer collected and gives one to each port that has none, so that a session kept
///   or missed wrongly still shows.
std::optional<Qel::Value> sflowMappingKept(TestSwitch& sw) {
  const Qel::Value mapping = sw.read(sflowPPMappingPath);
  Qel::Value kept = Qel::Value::map();
  if (const Qel::Value* sessions = mapping.find("ahsUdpSessionsMapping");
      sessions && sessions->isMap() && !sessions->members.empty()) {
    kept.add("ahsUdpSessionsMapping", *sessions);
  }
  const Qel::Value* vrf = mapping.find("collectorVrf");
  const Qel::Value status = sw.read("sflow/status");
  const Qel::Value* vrfs = status.find("sflowVrfStatus");
  const Qel::Value* vrfStatus = vrf && vrfs ? vrfs->find(vrf->asText()) : nullptr;
  const auto has = [&](const char* name) {
    const Qel::Value* value = vrfStatus ? vrfStatus->find(name) : nullptr;
    // Unspecified, the VRF has no source address of that family.
    return value && !value->asText().empty() && value->asText() != "0.0.0.0" && value->asText() != "::";
  };
  const Qel::Value* sending = vrfStatus ? vrfStatus->find("sendingSflowDatagrams") : nullptr;
  if (sending && sending->stringValue() == "true" && (has("srcIpAddr") || has("srcIp6Addr"))) {
    kept.add("collectorVrf", *vrf);
  }
  if (kept.members.empty()) {
    return std::nullopt;
  }
  return kept;
}

/// The run's switch holds what a fresh switch of its FAPs, given its inputs and knobs, holds once started and settled
/// for `settle` seconds, but for the numbers that a start gives out afresh and what the run keeps on purpose.
void expectAsColdStart(const SwitchKind& kind, std::unique_ptr<TestSwitch>& sw,
                       const std::vector<Qel::Value>& switchChanges, const RunHistory& history, Qel::Seconds settle,
                       std::string_view when) {
  HardwareSnapshot run = wholeSwitchSnapshot(*sw);
  RunState state = runState(*sw, switchChanges);
  if (std::optional<Qel::Value> kept = recircRequestsKept(*sw)) {
    state.inputs.emplace_back("hardware/duve/system/recirc/duveMivoRequest", std::move(*kept));
  }
  if (std::optional<Qel::Value> kept = inLifRequestsKept(*sw)) {
    state.inputs.emplace_back(inLifRequestPath, std::move(*kept));
  }
  if (std::optional<Qel::Value> kept = sflowMappingKept(*sw)) {
    state.inputs.emplace_back(sflowPPMappingPath, std::move(*kept));
  }
  std::optional<HardwareSnapshot> cold = coldStartSnapshot(kind, sw, state, settle);
  if (!cold) {
    return;
  }
  for (auto entry = run.begin(); entry != run.end();) {
    const auto there = cold->find(entry->first);
    if (keptOnPurpose(entry->first) && (there == cold->end() || there->second == "0")) {
      if (there != cold->end()) {
        cold->erase(there);
      }
      entry = run.erase(entry);
    } else {
      ++entry;
    }
  }
  std::erase_if(run, [](const auto& entry) { return isCountOrTime(entry.first); });
  std::erase_if(*cold, [](const auto& entry) { return isCountOrTime(entry.first); });
  exceptRefusedPostcardPolicies(*sw, run, *cold);
  exceptPortPlacesKept(*sw, history.leftByRestart, run, *cold);
  exceptLeftOnPurpose(*sw, history, run, *cold);
  renameEpmfProfilesAs(*sw, run, *cold);
  const HardwareSnapshot renamedRun = renumbered(run, coldStartNumbers);
  const HardwareSnapshot renamedCold = renumbered(*cold, coldStartNumbers);
  if (renamedRun == renamedCold) {
    return;
  }
  // What differs whatever the numbering comes first: a real difference also moves the names of what it touches.
  const HardwareSnapshot maskedRun = renumbered(run, coldStartNumbers, true);
  const HardwareSnapshot maskedCold = renumbered(*cold, coldStartNumbers, true);
  ADD_FAILURE() << when
                << ", the switch differs from a cold start of the same state (before: the run, after: the cold start)."
                << "\nWhatever the numbering (how many places hold each):\n"
                << (maskedRun == maskedCold ? "  nothing: the same places hold numbers, but no renaming makes the "
                                              "numbers stand together as they do in the cold start\n"
                                            : differences(*sw, maskedRun, maskedCold))
                << "Numbered:\n"
                << differences(*sw, renamedRun, renamedCold);
}

/// The steps as a scenario file.
std::string scenarioText(const SwitchKind& kind, std::uint32_t seed, const std::vector<std::string>& steps) {
  std::string text =
      fmt::format("# A random sequence on a {} switch, seed {}.\nswitch:\n  faps: {}\n\nstate: {}\n\nsteps:\n",
                  kind.name, seed, fapsYaml(kind), initialState);
  for (const std::string& step : steps) {
    if (step == settledRestart) {
      text +=
          "  # The hardware after the restart, and after a parity report of every block, must be as it was before;\n"
          "  # after the restart, the whole switch must also hold what a fresh switch of the same state holds once\n"
          "  # started and settled as long.\n"
          "  # Unless the oldest FAP is a Jericho, the test first clears what the report's rewrites write again.\n";
      for (const std::string& part : settledRestartSteps(kind)) {
        text += "  - " + part + "\n";
      }
    } else if (step == endingAsFresh) {
      text +=
          "  # The whole switch must hold what a fresh switch of the same FAPs, given the same inputs, holds once\n"
          "  # started and settled as long.\n";
    } else {
      text += "  - " + step + "\n";
    }
  }
  return text;
}

/// A chip entry as `sim/chip` keys it: "instance,array,index". The instance of a per-core table is its core.
struct ChipEntryKey {
  U64 instance = 0;
  U64 array = 0;
  U64 index = 0;
};

ChipEntryKey chipEntryKey(const std::string& text) {
  ChipEntryKey key;
  std::sscanf(text.c_str(), "%" SCNu64 ",%" SCNu64 ",%" SCNu64, &key.instance, &key.array, &key.index);
  return key;
}

/// What the damage of one FAP needs to know of it beforehand: the chip, and what the configuration, the Duve status
/// and the TM mapping say that the rewrites hold.
struct DamagedFap {
  Hardware::ChipType chipType;
  /// Whether the FAP is of the family that mirroring and sampling manage: Jericho3 while one of its FAPs is present,
  /// else Jericho2. A FAP of the other family keeps what they wrote there under an earlier choice, which no rewrite
  /// writes again.
  bool managedFamily = false;
  /// The ports that the configuration has sessions source in each direction by their own port mirror profiles (not
  /// through an ACL), on their own or through their LAG, as core and FAP port; and the cores of the TX-sourced ones.
  std::set<std::pair<U64, U64>> rxSourcedPorts;
  std::set<std::pair<U64, U64>> txSourcedPorts;
  std::set<U64> txSourcedCores;
  /// The mirror profiles of the configured sessions, and the profiles of their GRE copies.
  std::set<U64> sessionProfiles;
  /// The mirror profiles whose sniff action drops, with their core.
  std::set<std::pair<U64, U64>> droppingProfiles;
  /// The accelerated sFlow profiles whose sniff action holds the null command, with their core.
  std::set<std::pair<U64, U64>> nullSampleProfiles;
  /// The egress queue pairs of the FAP's Ethernet ports, each with its core.
  std::set<std::pair<U64, U64>> portQueuePairs;
};

/// Which entries of a table a rewrite writes again; null for every entry.
using RepairedEntries = std::function<bool(const DamagedFap&, const ChipEntryKey&, const Qel::Value& entry)>;

struct RepairedTable {
  std::string table;
  RepairedEntries entries;
};

/// Sniff type 1 is mirroring's, type 2 that of sFlow, mirror-on-drop and CLB, whose sniff action commands the rewrite
/// of blocks 253 and 254 writes again. Type 0, the snoop commands, belongs to postcard telemetry's sniff profile,
/// which no parity report rewrites. The sniff action table and the sampling probabilities keep the type as their
/// array, the system headers the types' 32 profiles one after another: snoop, sample, mirror.
constexpr U64 snifTypeMirror = 1;
constexpr U64 snifTypeSample = 2;
constexpr U64 profilesPerSnifType = 32;
/// Accelerated sFlow's profiles of type 2. One that holds the null command (the destination none, all ones like the
/// drop action's) has no command: the null command is written when the profile loses its Eventor destination, or by a
/// start that clears what a run which stopped while no agent ran may have left, and is kept nowhere, so no rewrite
/// writes it, its system header or the statistics codes that map to it again. A profile that has a command sends to
/// its Eventor port.
constexpr U64 firstAccelProfile = 2;
constexpr U64 lastAccelProfile = 18;
/// Mirroring writes its profiles 1 to 14 again whether sessions hold them or not, and the GRE copy of each, the drop
/// action for those that none holds; profile 15, session 14's, only while its session holds it, and so its GRE copy. A
/// profile that none holds and no rewrite covers keeps what it last held: the drop action that a removal wrote, or
/// the action of a session removed while the agent was down.
constexpr U64 lastProfileAlwaysRewritten = 14;
/// A session's GRE copy takes the profile that many above the session's.
constexpr U64 greCopyProfiles = 16;

bool isRepairedSniffEntry(const DamagedFap& fap, U64 core, U64 type, U64 profile) {
  const U64 session = profile > greCopyProfiles ? profile - greCopyProfiles : profile;
  return (type == snifTypeSample && !fap.nullSampleProfiles.contains({core, profile})) ||
         (type == snifTypeMirror &&
          (session <= lastProfileAlwaysRewritten ||
           (fap.sessionProfiles.contains(profile) && !fap.droppingProfiles.contains({core, profile}))));
}

bool isRepairedSniffType(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return isRepairedSniffEntry(fap, key.instance, key.array, key.index);
}

/// The drop action's destination is all ones, as is the null command's.
bool isDropAction(const DamagedFap& fap, const ChipEntryKey&, const Qel::Value& entry) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("SnifActionTable");
  const auto field = table ? table->field(fap.chipType, "destination") : std::nullopt;
  const Qel::Value* destination = entry.find("destination");
  return field && destination &&
         destination->asUnsigned(std::numeric_limits<U64>::max()) == (U64{1} << field->width) - 1;
}

/// The statistics-code map sends each code to a sniff profile of type 2.
bool isRepairedSampleCode(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value& entry) {
  const Qel::Value* profile = entry.find("statSamplingCommand");
  return !profile ||
         isRepairedSniffEntry(fap, key.instance, snifTypeSample, profile->asUnsigned(std::numeric_limits<U64>::max()));
}

bool isRepairedSniffSystemHeader(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  // Snoop, sample, mirror.
  const U64 type =
      std::array<U64, 3>{0, snifTypeSample, snifTypeMirror}.at(std::min<U64>(key.index / profilesPerSnifType, 2));
  return isRepairedSniffEntry(fap, key.instance, type, key.index % profilesPerSnifType);
}

/// The mirror initialisation maps the queue pairs of each Ethernet port of the FAP to the port's recycle channel. A
/// queue pair of no such port keeps what it holds: a batch for a FAP that left, say, which a FAP that came under its
/// id took.
bool isPortQueuePair(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return fap.portQueuePairs.contains({key.instance, key.index});
}

/// The walks of blocks 145 and 239 write the port mirror profiles of each port that a session sources, and the TX
/// profile map of each core with such a port. A port that no session sources keeps what it holds: "none" in TX, or
/// the profile of a source removed while the agent was down. So does a TX source whose profiles are all "none": the
/// agent holds no TX profile for it, its session's destination not being programmed, say.
bool isTxSourcedPort(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value& entry) {
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("TxLlMirrorProfile");
  const auto field = table ? table->field(fap.chipType, "outPortMirrorProfile") : std::nullopt;
  const Qel::Value* profiles = entry.find("outPortMirrorProfile");
  return fap.txSourcedPorts.contains({key.instance, key.index}) && field && profiles &&
         profiles->asUnsigned(std::numeric_limits<U64>::max()) != (U64{1} << field->width) - 1;
}

bool isTxSourcedCore(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return fap.txSourcedCores.contains(key.instance);
}

/// The RX profiles hold a block of ports for each of the eight VLAN indexes.
bool isRxSourcedPort(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  constexpr U64 vlanIndexes = 8;
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("IhpLlMirrorProfile");
  const U64 ports = table ? table->create(fap.chipType)->entries() / vlanIndexes : 0;
  return ports && fap.rxSourcedPorts.contains({key.instance, key.index % ports});
}

/// The forward-action profiles that the rewrite of block 238 writes again: mirroring's multicast and recycle traps,
/// and the trap that sends accelerated sFlow's samples to the FAP's collectors. The table's other rows have other
/// owners, which no parity report asks.
bool isRepairedTrap(const DamagedFap& fap, const ChipEntryKey& key, const Qel::Value&) {
  return (fap.managedFamily && (key.index == multiDestinationTrap || key.index == 266)) ||
         key.index == sflowCollectorTrap;
}

/// The ESEM entries of MvGre share their tables with accelerated sFlow's, and no parity report rewrites them; a
/// source entry is keyed by switch id and port id, a destination entry by policy id.
bool isMvGreSourceEntry(const ChipEntryKey& key) {
  const U64 switchId = key.index & 0xFFFF;
  const U64 portId = key.index >> 16;
  return std::ranges::find(mvGreSwitchIds, switchId) != mvGreSwitchIds.end() &&
         std::ranges::find(mvGrePortIds, portId) != mvGrePortIds.end();
}

bool isSflowSourceEntry(const DamagedFap&, const ChipEntryKey& key, const Qel::Value&) {
  return !isMvGreSourceEntry(key);
}

bool isSflowDestinationEntry(const DamagedFap&, const ChipEntryKey& key, const Qel::Value&) {
  return std::ranges::find(mvGrePolicyIds, key.index) == mvGrePolicyIds.end();
}

/// What the rewrite of each reported block writes again, by the owner that it asks: the entries that the test clears
/// before it reports a parity error in every block, so that the report shows that it repairs, not only that it leaves
/// alone. Every block is reported on every FAP, so whether a rewrite serves the FAP of the report or every FAP, every
/// FAP gets all of it. Left whole, since no parity report rewrites them: postcard telemetry's sniff profile, the TAP
/// ports' TCAM entries, GRE termination's, and MvGre's ESEM entries; and what no owner holds any more, which keeps
/// what it was last given (the entries of sources and sessions that went while the agent was down among them). Nor
/// are the entries that the platform programs from the agent's shares of the shared tables damaged (the TX mirror
/// ports' snoop strength that the mirror initialisation hands over): a rewrite hands the same share again, and
/// whether the platform writes an unchanged share into the chips again is its own.
struct BlockRepair {
  /// The blocks whose reports ask for the rewrite; the test damages only what the blocks that it reports repair.
  std::vector<int> blocks;
  std::vector<RepairedTable> tables;
  /// Whether the owners serve the FAPs of the family that mirroring and sampling manage alone.
  bool managedFamilyOnly = false;
};

bool isReported(int block) { return std::ranges::find(chipBlocks, block) != chipBlocks.end(); }

const std::vector<BlockRepair> blockRepairs{
    // The mirror initialisation: the TX mirror actions, the mirror code map, the null and stacking profiles, the
    // sniff-to-mirror map and, on a Jericho2 FAP, the recycle channels of its ports' queue pairs.
    {{137},
     {{"TxMirrorAction", nullptr},
      {"IppdMirrorCodeToCmd", nullptr},
      {"CfgMirrorActionNullProfile", nullptr},
      {"CfgMapSniffToMirrorAction", nullptr},
      {"CfgStackMirrorActionProfile", nullptr},
      {"CfgMapStackActionProfileIdx", nullptr},
      {"MirrQpToChannelMap", isPortQueuePair}},
     true},
    // The TX mirror profiles of each TX-sourced port, with its core's TX profile map.
    {{145}, {{"TxLlMirrorProfile", isTxSourcedPort}, {"TxMirrorProfileMapping", isTxSourcedCore}}, true},
    // The RX mirror profiles of each RX-sourced port.
    {{239}, {{"IhpLlMirrorProfile", isRxSourcedPort}}, true},
    // The sniff action commands of mirroring, sFlow, mirror-on-drop and CLB: their sampling probabilities, actions,
    // system headers and statistics-code map, and the TX mirror actions.
    {{253, 254},
     {{"IhbSnifActProfile", isRepairedSniffType},
      {"SnifActionTable", isRepairedSniffType},
      {"SnifSysHeaderInfoTable", isRepairedSniffSystemHeader},
      {"IppdStatSampleCodeToCmd", isRepairedSampleCode},
      {"TxMirrorAction", nullptr}},
     true},
    {{238}, {{"FwdActProfileTable", isRepairedTrap}}},
    // Accelerated sFlow's egress-OAM counters and its ESEM entries.
    {{384, 385}, {{"EgressOamLifDb", nullptr}}},
    {{386}, {{"EsemSnmpSrcDb", isSflowSourceEntry}, {"EsemSnmpDestDb", isSflowDestinationEntry}}},
};

/// The TCAM databases whose entries the rewrite of block 338 writes again: postcard telemetry's.
constexpr int tcamBlock = 338;
const std::set<U64> repairedTcamDatabases{VazaVivo::dbIp4PostcardPolicy, VazaVivo::dbIp6PostcardPolicy};

/// A switch whose oldest FAP is a Jericho handles chip faults by interrupt, and has no parity handlers. The FAPs that
/// are there when the agent starts decide.
bool hasParityHandlers(TestSwitch& sw) {
  const Qel::Value status = sw.read("hardware/duve/system/status/duve");
  const Qel::Value* oldest = status.find("oldestFapInSystem");
  return !oldest || oldest->asUnsigned(std::numeric_limits<U32>::max()) != Hardware::Duve::fapTypeJericho;
}

/// What the damage reads of the switch, once for every FAP.
struct DamageInputs {
  explicit DamageInputs(TestSwitch& sw)
      : duveStatus(sw.read("hardware/duve/system/status/duve")),
        tmMapping(sw.read("hardware/duve/tm/mapping")),
        mirroring(sw.read("mirroring/config")),
        lags(sw.read("sim/lag")) {}

  static std::vector<Qel::Value::Member> members(const Qel::Value* value) {
    return value && value->isMap() ? value->asMap() : std::vector<Qel::Value::Member>{};
  }
  static U64 number(const Qel::Value* value) {
    return value ? value->asUnsigned(std::numeric_limits<U64>::max()) : std::numeric_limits<U64>::max();
  }
  /// Where the status puts a system port, or null.
  const Qel::Value* placeOf(std::string_view map, const Qel::Value& systemPort) const {
    const Qel::Value* places = duveStatus.find(map);
    return places ? places->find(systemPort.stringValue()) : nullptr;
  }

  Qel::Value duveStatus;
  Qel::Value tmMapping;
  Qel::Value mirroring;
  Qel::Value lags;
};

/// What the damage of a FAP needs to know: see `DamagedFap`.
DamagedFap damagedFap(TestSwitch& sw, const DamageInputs& in, const std::string& fap, Hardware::ChipType chipType) {
  using In = DamageInputs;
  // A source's direction: both, RX or TX.
  constexpr U64 rxOnly = 1;
  constexpr U64 txOnly = 2;
  DamagedFap facts{.chipType = chipType};
  std::optional<U64> fapId;
  for (const auto& [id, name] : In::members(in.duveStatus.find("fapName"))) {
    fapId = name.asText() == fap ? std::optional<U64>(std::stoull(id)) : fapId;
  }
  const std::vector<Qel::Value::Member> fapTypes = In::members(in.duveStatus.find("fapType"));
  const bool jericho3Present = std::ranges::any_of(fapTypes, [](const Qel::Value::Member& type) {
    return In::number(&type.second) == Hardware::Duve::fapTypeJericho3;
  });
  for (const auto& [id, type] : fapTypes) {
    if (fapId && std::stoull(id) == *fapId) {
      facts.managedFamily =
          In::number(&type) == (jericho3Present ? Hardware::Duve::fapTypeJericho3 : Hardware::Duve::fapTypeJericho2);
    }
  }
  const Qel::Value* systemPorts = in.duveStatus.find("systemPhyPortId");
  for (const auto& [intf, systemPort] : In::members(systemPorts)) {
    const Qel::Value* at = in.placeOf("coreMap", systemPort);
    const Qel::Value* ports = in.tmMapping.find("portTmMap");
    const Qel::Value* tm = ports ? ports->find(systemPort.stringValue()) : nullptr;
    if (!intf.starts_with("Ethernet") || !at || !tm || In::number(at->find("fapId")) != fapId) {
      continue;
    }
    const U64 base = In::number(tm->find("baseQPair"));
    for (U64 pair = base; pair < base + In::number(tm->find("numQPairs")); ++pair) {
      facts.portQueuePairs.insert({In::number(at->find("core")), pair});
    }
  }
  const Qel::Value* lagMembers = in.lags.find("member");
  for (const auto& [session, config] : In::members(in.mirroring.find("session"))) {
    const U64 profile = In::number(config.find("id")) + 1;
    facts.sessionProfiles.insert(profile);
    // A session with a TX source and a GRE tunnel among its targets holds a GRE copy.
    const Qel::Value* targets = config.find("targetIntf");
    const bool toTunnel = targets && targets->isList() && std::ranges::any_of(targets->asList(), [](const auto& to) {
                            return to.asText().starts_with("Tunnel");
                          });
    for (const auto& [source, how] : In::members(config.find("srcIntf"))) {
      const U64 direction = how.find("direction") ? In::number(how.find("direction")) : 0;
      if (toTunnel && direction != rxOnly) {
        facts.sessionProfiles.insert(profile + greCopyProfiles);
      }
      const Qel::Value* acl = how.find("aclName");
      if (acl && !acl->asText().empty()) {
        continue;
      }
      const Qel::Value* lag = lagMembers ? lagMembers->find(source) : nullptr;
      std::vector<std::string> ports{source};
      for (const Qel::Value& port : lag && lag->isList() ? lag->asList() : std::vector<Qel::Value>{}) {
        ports.push_back(port.asText());
      }
      for (const std::string& port : ports) {
        const Qel::Value* systemPort = systemPorts ? systemPorts->find(port) : nullptr;
        const Qel::Value* at = systemPort ? in.placeOf("portMap", *systemPort) : nullptr;
        if (!at || In::number(at->find("fapId")) != fapId) {
          continue;
        }
        const std::pair<U64, U64> place{In::number(at->find("core")), In::number(at->find("fapPortId"))};
        if (direction != txOnly) {
          facts.rxSourcedPorts.insert(place);
        }
        if (direction != rxOnly) {
          facts.txSourcedPorts.insert(place);
        }
      }
    }
  }
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/TxLlMirrorProfile", fap)).members) {
    if (isTxSourcedPort(facts, chipEntryKey(key), entry)) {
      facts.txSourcedCores.insert(chipEntryKey(key).instance);
    }
  }
  for (const auto& [key, entry] : sw.read(fmt::format("sim/chip/{}/SnifActionTable", fap)).members) {
    const ChipEntryKey at = chipEntryKey(key);
    if (at.array == snifTypeMirror && isDropAction(facts, at, entry)) {
      facts.droppingProfiles.insert({at.instance, at.index});
    }
    if (at.array == snifTypeSample && at.index >= firstAccelProfile && at.index <= lastAccelProfile &&
        isDropAction(facts, at, entry)) {
      facts.nullSampleProfiles.insert({at.instance, at.index});
    }
  }
  return facts;
}

/// Clears the valid entries of `repairedTcamDatabases` on a FAP: their keys, and their first actions.
void clearRepairedTcamEntries(TestSwitch& sw, Sim::ChipStore& chip, const std::string& fap) {
  using Hardware::Duve::TcamMemory;
  const Qel::Value tcam = sw.read("sim/tcam/" + fap);
  const Qel::Value* entries = tcam.find("entry");
  for (const Qel::Value& entry : entries && entries->isList() ? entries->asList() : std::vector<Qel::Value>{}) {
    const auto number = [&](std::string_view name) {
      return static_cast<U32>(entry.find(name)->asUnsigned(std::numeric_limits<U32>::max()));
    };
    if (!repairedTcamDatabases.contains(number("database"))) {
      continue;
    }
    const auto core = static_cast<U16>(number("core"));
    const auto bank = static_cast<U16>(number("bank"));
    const U32 offset = number("offset");
    const auto clear = [&](TcamMemory memory, U16 inBank) {
      chip.write(Sim::ChipStore::Location::table(Hardware::Duve::tcamSchanAddress(core, memory, inBank, offset)), {});
    };
    clear(TcamMemory::key, bank);
    for (U16 word = 0; word < Hardware::Duve::actionBanksPerBank; ++word) {
      clear(TcamMemory::action, static_cast<U16>(Hardware::Duve::firstActionBank(bank) + word));
    }
  }
}

/// Takes out of every present FAP, as parity errors would, what a parity report of every block must write again: the
/// entries of `blockRepairs` and those of `repairedTcamDatabases`.
void damageWhatParityRepairs(TestSwitch& sw) {
  const DamageInputs in(sw);
  const Qel::Value switchKnobs = sw.read("sim/switch");
  for (const auto& [fap, knobs] : DamageInputs::members(switchKnobs.find("fap"))) {
    // A FAP of the knobs whose chip has not come, or has gone, has nothing to damage.
    if (!sw.peer<Sim::Chips>().find(fap)) {
      continue;
    }
    Sim::ChipStore& chip = sw.peer<Sim::Chips>().named(fap);
    const DamagedFap facts = damagedFap(sw, in, fap, chip.chipType());
    std::string patch;
    std::set<std::string> damaged;
    for (const BlockRepair& repair : blockRepairs) {
      for (const auto& [table, entries] :
           std::ranges::any_of(repair.blocks, isReported) && (facts.managedFamily || !repair.managedFamilyOnly)
               ? repair.tables
               : std::vector<RepairedTable>{}) {
        std::string cleared;
        for (const auto& [key, entry] : damaged.insert(table).second
                                            ? sw.read(fmt::format("sim/chip/{}/{}", fap, table)).members
                                            : std::vector<Qel::Value::Member>{}) {
          if (!entries || entries(facts, chipEntryKey(key), entry)) {
            cleared += fmt::format("{}\"{}\": null", cleared.empty() ? "" : ", ", key);
          }
        }
        if (!cleared.empty()) {
          patch += fmt::format("{}sim/chip/{}/{}: {{{}}}", patch.empty() ? "" : ", ", fap, table, cleared);
        }
      }
    }
    if (!patch.empty()) {
      sw.patch("{" + patch + "}");
    }
    if (isReported(tcamBlock)) {
      clearRepairedTcamEntries(sw, chip, fap);
    }
  }
}

/// What a child process tells its parent, a byte at a time.
enum Progress : char { stepBegun = 's', groupsProgrammed = 'g' };

struct Outcome {
  std::size_t stepsBegun = 0;
  /// Whether some step left multicast groups programmed: a sequence that never does tests little.
  bool programmed = false;
  bool passed = false;
  /// The signal that ended the sequence's process, 0 if it exited.
  int signal = 0;
  /// Whether a step put a FAP apart from its slot's other FAPs, a layout that no switch has: the sequence then tells
  /// nothing of the agent.
  bool slotsApart = false;
  /// Whether the switch refused a step of a shortened sequence, as a patch of a FAP that is not there: the sequence is
  /// then no history at all.
  bool refused = false;
};

/// The exit status of a sequence's process whose steps put a FAP apart from its slot's other FAPs.
constexpr int slotsApartStatus = 3;
/// The exit status of a quiet sequence's process whose step the switch refused.
constexpr int refusedStatus = 4;

/// Plays `steps` in a child process; a quiet one says nothing of what fails.
Outcome playApart(const SwitchKind& kind, const std::vector<std::string>& steps, bool quiet = false) {
  // A sequence that could not be played has not passed: without its process the parent would wait for none, and read
  // the status of nothing as a clean exit.
  int progress[2];
  if (pipe(progress) != 0) {
    ADD_FAILURE() << "no pipe to a sequence's process: " << std::strerror(errno);
    return {};
  }
  std::cout.flush();
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no process for a sequence: " << std::strerror(errno);
    close(progress[0]);
    close(progress[1]);
    return {};
  }
  if (child == 0) {
    close(progress[0]);
    if (quiet) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    const auto tell = [&](Progress what) { (void)!write(progress[1], &what, 1); };
    {
      // Owned, so that a cold start's process can drop its copy.
      auto owned = std::make_unique<TestSwitch>(fapsYaml(kind));
      TestSwitch& sw = *owned;
      sw.start(initialState);
      // The postcard policies published as refused after some step since the agent last started.
      std::set<std::string> refusedPostcard;
      // Every change of the switch's FAPs since it was built, for a cold start to make the same FAPs.
      std::vector<Qel::Value> switchChanges;
      RunHistory history;
      std::set<std::string>& leftByRestart = history.leftByRestart;
      for (const std::string& step : steps) {
        tell(stepBegun);
        if (step == endingAsFresh) {
          expectAsColdStart(kind, owned, switchChanges, history, endingSettle, "at the ending");
        } else if (step == settledRestart) {
          const std::vector<std::string> parts = settledRestartSteps(kind);
          sw.play(fmt::format("[{}, {}]", parts[0], parts[1]));
          HardwareSnapshot before = hardwareSnapshot(sw);
          before.merge(peerSnapshot(sw));
          const bool activeForAbsentTapPorts = activeForAbsentTapPortsOnly(sw);
          const std::map<std::string, PostcardOutcome> postcardBefore = postcardOutcomes(sw);
          const std::set<std::string> postcardCarriersBefore = postcardCarriers(sw);
          const std::map<std::string, U64> epmfBefore = publishedEpmfProfiles(sw);
          sw.play(fmt::format("[{}, {}]", parts[2], parts[3]));
          const HardwareSnapshot restarted = hardwareSnapshot(sw);
          HardwareSnapshot comparedRestarted = restarted;
          comparedRestarted.merge(peerSnapshot(sw));
          exceptIdleAfterRestart(sw, activeForAbsentTapPorts, before, comparedRestarted);
          exceptRefusedPostcardPolicies(sw, postcardBefore, refusedPostcard, postcardCarriersBefore, fapOfPort, before,
                                        comparedRestarted);
          exceptRenumberedEpmfProfiles(sw, epmfBefore, before, comparedRestarted);
          EXPECT_TRUE(before == comparedRestarted) << "the settled restart changed the hardware or the peers:\n"
                                                   << differences(sw, before, comparedRestarted);
          expectAsColdStart(kind, owned, switchChanges, history, restartSettle, "after the settled restart");
          if (hasParityHandlers(sw)) {
            damageWhatParityRepairs(sw);
          }
          sw.play(fmt::format("[{}, {}]", parts[4], parts[5]));
          const HardwareSnapshot recovered = hardwareSnapshot(sw);
          EXPECT_TRUE(restarted == recovered) << "a parity report of every block changed the hardware:\n"
                                              << differences(sw, restarted, recovered);
          refusedPostcard.clear();
        } else {
          if (step.starts_with("{restart:")) {
            refusedPostcard.clear();
          }
          std::vector<Qel::Value> changes = switchChangesOf(step);
          const bool restarts = step.starts_with("{restart:");
          const auto familiesBefore = familiesThere(sw);
          const std::set<std::string> heldBefore = !changes.empty() ? portPlacesHeld(sw) : std::set<std::string>{};
          try {
            sw.play("[" + step + "]");
          } catch (const Qel::ValueError&) {
            if (!quiet) {
              throw;
            }
            std::cout.flush();
            _exit(refusedStatus);
          }
          const bool familiesChange = familiesThere(sw) != familiesBefore;
          const std::set<std::string> heldAfter =
              !changes.empty() || !leftByRestart.empty() || !history.clearingHeld.empty() ? portPlacesHeld(sw)
                                                                                          : std::set<std::string>{};
          std::set<std::string> left;
          std::ranges::set_difference(heldBefore, heldAfter, std::inserter(left, left.end()));
          // What clears a place that a port left runs on the coprocessor, after the step: a restart of the agent or of
          // its operations drops what waits there.
          const Qel::Value coprocessor = sw.read("sim/coprocessor");
          const Qel::Value* hold = coprocessor.find("hold");
          const Qel::Value* attached = coprocessor.find("attached");
          const bool coprocessorRuns =
              !(hold && hold->stringValue() == "true") && !(attached && attached->stringValue() == "false");
          std::set<std::string>& clearingHeld = history.clearingHeld;
          // So does a FAP that leaves or comes again while the coprocessor holds: what was made for it goes to no FAP.
          if (restarts || familiesChange || (!coprocessorRuns && !changes.empty())) {
            leftByRestart.merge(clearingHeld);
            leftByRestart.merge(left);
            clearingHeld.clear();
          } else if (!coprocessorRuns) {
            clearingHeld.merge(left);
          } else if (step.starts_with("{wait:")) {
            clearingHeld.clear();
          }
          // Mirroring serves no Jericho2 FAP beside a Jericho3 FAP: such a FAP keeps what mirroring wrote there, and
          // what a port list leaves at its FAP ports and queue pairs meanwhile nothing clears.
          if (familiesBefore.first.contains(Hardware::Duve::fapTypeJericho3)) {
            for (const std::string& place : left) {
              unsigned fap = 0;
              const Sim::ChipStore* chip =
                  (place.starts_with("port ") || place.starts_with("qpair ")) &&
                          std::sscanf(place.c_str(), "%*s %u", &fap) == 1
                      ? sw.peer<Sim::Chips>().chip(Hardware::Duve::FapId(static_cast<U16>(fap)))
                      : nullptr;
              if (chip && Hardware::Duve::chipTypeToFapType(chip->chipType()) == Hardware::Duve::fapTypeJericho2) {
                leftByRestart.insert(place);
              }
            }
          }
          std::erase_if(leftByRestart, [&](const std::string& place) { return heldAfter.contains(place); });
          std::erase_if(clearingHeld, [&](const std::string& place) { return heldAfter.contains(place); });
          for (Qel::Value& change : changes) {
            switchChanges.push_back(std::move(change));
          }
        }
        try {
          sw.inspector().checkPatch("sim/switch", Qel::Value());
        } catch (const Qel::ValueError&) {
          std::cout.flush();
          _exit(slotsApartStatus);
        }
        refusedPostcard.merge(refusedPostcardPolicies(sw));
        noteHistory(sw, step, history);
        if (step == nothingGranted) {
          const Qel::Value grants = sw.read("hardware/duve/system/recirc/duveMivoGrant");
          for (const auto& [name, client] :
               grants.find("client") ? grants.find("client")->members : std::vector<Qel::Value::Member>{}) {
            const Qel::Value* grant = client.find("grant");
            EXPECT_TRUE(!grant || grant->members.empty()) << "the recirculation grant of " << name << " stays";
          }
        }
        if (step == nothingRequested) {
          const Qel::Value requests = sw.read("hardware/duve/l3/egressResource/config/duvemivo");
          for (const auto& [name, client] :
               requests.find("client") ? requests.find("client")->members : std::vector<Qel::Value::Member>{}) {
            for (const auto& [list, keys] : client.members) {
              EXPECT_TRUE(keys.items.empty() && keys.members.empty())
                  << "the egress resources of " << name << " stay in " << list;
            }
          }
        }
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
  pid_t ended = -1;
  do {
    ended = waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (ended != child) {
    ADD_FAILURE() << "a sequence's process was lost: " << std::strerror(errno);
    return {};
  }
  outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.slotsApart = WIFEXITED(status) && WEXITSTATUS(status) == slotsApartStatus;
  outcome.refused = WIFEXITED(status) && WEXITSTATUS(status) == refusedStatus;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

void PrintTo(const SwitchKind& kind, std::ostream* out) { *out << kind.name; }

/// The shortest sequence that still fails which leaving out runs of steps of `steps`, a failing one, can give: runs of
/// half its length first, then of ever fewer, down to single steps, so that a failure late in a long sequence shrinks
/// in minutes. Its last `kept` steps, those of the ending that it reached, stay: without them it would fail only for
/// want of the ending.
std::vector<std::string> shrink(const SwitchKind& kind, std::vector<std::string> steps, std::size_t kept) {
  for (std::size_t run = std::bit_floor(std::max<std::size_t>(steps.size() - kept, 1)); run > 0; run /= 2) {
    for (bool shorter = true; shorter;) {
      shorter = false;
      for (std::size_t end = steps.size() - kept; end > 0;) {
        const std::size_t begin = end > run ? end - run : 0;
        std::vector<std::string> candidate = steps;
        candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(begin),
                        candidate.begin() + static_cast<std::ptrdiff_t>(end));
        const Outcome outcome = playApart(kind, candidate, true);
        if (testing::Test::HasFailure()) {
          return steps;
        }
        // Leaving out the step that took a FAP away may leave it to come back apart from its slot's other FAPs, and
        // leaving out the one that brought a FAP may leave a later step to patch a FAP that is not there.
        if (!outcome.passed && !outcome.slotsApart && !outcome.refused) {
          const std::size_t firstKept = candidate.size() - kept;
          candidate.resize(outcome.stepsBegun);
          kept = candidate.size() > firstKept ? candidate.size() - firstKept : 0;
          steps = std::move(candidate);
          end = std::min(begin, steps.size() - kept);
          shorter = true;
        } else {
          end = begin;
        }
      }
    }
  }
  return steps;
}

class RandomFaults : public testing::TestWithParam<SwitchKind> {};

TEST_P(RandomFaults, TheAgentLivesAndLeavesNothingBehind) {
  const SwitchKind& kind = GetParam();
  const int length = fromEnvironment("DUVE_FAULTS_STEPS", 100);
  const int onlySeed = fromEnvironment("DUVE_FAULTS_SEED", 0);
  const int runs = onlySeed ? 1 : fromEnvironment("DUVE_FAULTS_RUNS", 100);
  const bool keepGoing = fromEnvironment("DUVE_FAULTS_KEEP_GOING", 0) != 0;
  std::string failedSeeds;
  int programmed = 0;
  for (int run = 0; run < runs; ++run) {
    const auto seed = static_cast<std::uint32_t>(onlySeed ? onlySeed : run + fromEnvironment("DUVE_FAULTS_FIRST", 1));
    SequenceMaker maker(kind, seed);
    std::vector<std::string> steps = maker.make(length);
    const std::vector<std::string> ending = maker.ending();
    steps.insert(steps.end(), ending.begin(), ending.end());
    const Outcome outcome = playApart(kind, steps);
    programmed += outcome.programmed;
    if (testing::Test::HasFailure()) {
      return;
    }
    if (outcome.slotsApart) {
      ADD_FAILURE() << "the sequence of seed " << seed << " puts a FAP apart from its slot's other FAPs at step "
                    << outcome.stepsBegun;
      return;
    }
    if (!outcome.passed && keepGoing) {
      const bool atRestart = outcome.stepsBegun > 0 && steps[outcome.stepsBegun - 1] == settledRestart;
      const std::string failure = fmt::format("seed {}: step {} of {}{}{}", seed, outcome.stepsBegun, steps.size(),
                                              atRestart ? " (the settled restart)" : "",
                                              outcome.signal ? fmt::format(", signal {}", outcome.signal) : "");
      // What the sequence's process printed is that seed's.
      std::cout << "The sequence of " << failure << "\n";
      failedSeeds += "  " + failure + "\n";
      continue;
    }
    if (!outcome.passed) {
      const std::size_t firstOfEnding = steps.size() - ending.size();
      steps.resize(outcome.stepsBegun);
      const std::size_t reached = steps.size() > firstOfEnding ? steps.size() - firstOfEnding : 0;
      steps = shrink(kind, std::move(steps), reached);
      // Once more, to say what fails.
      playApart(kind, steps);
      // A process killed from outside, by the kernel for want of memory say, fails with no message of its own.
      ADD_FAILURE() << "this sequence fails at its last step"
                    << (outcome.signal ? fmt::format(" (its first run ended by signal {})", outcome.signal) : "")
                    << ":\n"
                    << scenarioText(kind, seed, steps);
      return;
    }
  }
  EXPECT_TRUE(failedSeeds.empty()) << "these seeds of " << length << " steps fail on a " << kind.name << " switch:\n"
                                   << failedSeeds;
  // One sequence may well program nothing; a whole sweep that does tests little.
  if (runs > 1) {
    EXPECT_GT(programmed, 0) << "no sequence programmed a multicast group, so they test little";
  }
}

INSTANTIATE_TEST_SUITE_P(, RandomFaults, testing::ValuesIn(switchKinds),
                         [](const testing::TestParamInfo<SwitchKind>& info) { return info.param.name; });

/// Histories that the random sequences reach seldom, each played on its switch as a sequence is.
struct History {
  std::string switchKind;
  std::vector<std::string> steps;
};

const std::vector<History> histories{
    // The accelerator runs, and stops while the coprocessor holds its answers; a FAP that comes back as a chip of
    // another family restarts the agent's operations, and that start gives every accelerated profile the null command,
    // which no command keeps: the parity report of the settled restart writes none of them again.
    {"Jericho2",
     {"{patch: {hardware/sflowAccel/runnability: {runnable: true}, hardware/sflowAccel/config: {slotDisabled: null}}}",
      "{patch: {sim/coprocessor: {hold: true}}}", "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}",
      "{patch: {sim/switch: {fap: {Fap2: {chip: BCM88860_A0, ports: \"L3Flood3,Ethernet17-24\", eventor: Ethernet24, "
      "slot: Linecard2}}}}}",
      settledRestart}},
    // The accelerator samples a port of each FAP into its Eventor port, and stops: each profile gets the null
    // command, which no command keeps.
    {"Jericho2",
     {"{patch: {hardware/sflowAccel/config: {datagramTransmissionThreshold: 7, datagramTransmissionThresholdType: 1},"
      " sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1,"
      " collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}}},"
      " sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet1: 2, Ethernet9: 2}},"
      " hardware/sflowAccel/runnability: {runnable: true}}}",
      "{wait: 80}", "{patch: {hardware/sflowAccel/runnability: {runnable: false}}}", "{wait: 10}", settledRestart}},
};

TEST(RandomFaultHistories, TheAgentLivesThroughEach) {
  for (const History& history : histories) {
    const auto kind = std::ranges::find(switchKinds, history.switchKind, &SwitchKind::name);
    ASSERT_NE(kind, switchKinds.end()) << history.switchKind;
    // A sequence's process carries on the failures of its parent: one history that fails ends the test.
    ASSERT_TRUE(playApart(*kind, history.steps).passed) << scenarioText(*kind, 0, history.steps);
  }
}
}  // namespace
