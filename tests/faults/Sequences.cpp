// The steps of the random sequences. Each kind of step draws one input that a user or a peer can set, and says beside
// its draws why they are what they are. A step's draws stay those of the sequences before it when a new kind of step
// comes: the new one takes its weight from the waits (`stepKinds`), or a draw with room above its values.

#include "tests/faults/Sequences.h"

#include <fmt/format.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "platform/duve/Catalogue.h"

namespace Faults {
namespace {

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
/// The ids of that tunnel, which its copies' system headers carry as their outlif: one well within every field, and
/// one at and one past the limit of each field that holds it: the answer's 18 bits of old, mode Jericho's 19 and the
/// 22 of the other chips. A copy whose field cannot hold the id is not the tunnel's.
const std::vector<unsigned> greTunnelIds{0x3000, 0x3FFFF, 0x40000, 0x7FFFF, 0x80000, 0x3FFFFF, 0x400000};
/// The mask of every FAP, as a key of the internal LAGs holds it.
const std::string everyFapMask = "0xffffffffffffffffffffffffffffffff";
/// The postcard sample policies, of each family.
const std::vector<std::string> postcardPolicies{"p4", "p6"};

std::string fapPorts(std::size_t fap) {
  const int first = static_cast<int>(fap) * portsPerFap + 1;
  return "Ethernet" + std::to_string(first) + "-" + std::to_string(first + portsPerFap - 1);
}

/// The chips of each family that a FAP may be replaced by in place: another revision of its own family, or a chip of
/// the other. Mode Jericho's chip has no L3 flood or Eventor port, so no FAP becomes one in place, nor leaves it so.
const std::vector<std::string> jericho2Chips{"BCM88690_B0", "BCM88800_A0", "BCM88850_A0",
                                             "BCM88859_A2", "BCM88480_A0", "BCM88480_B0"};
const std::vector<std::string> jericho3Chips{"BCM88860_A0", "BCM88870_A0", "BCM88890_A0"};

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

/// The number of the Eventor port that `fapFields` gives a FAP of `chip`, if any.
std::optional<int> ownEventor(const std::string& chip, std::size_t fap) {
  return chip == "Jericho" ? std::nullopt : std::optional(static_cast<int>(fap + 1) * portsPerFap);
}

std::string fapPatch(std::size_t fap, const std::string& fields) {
  return fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {}}}}}}}}}", fapName(fap), fields);
}

const std::string healthy = "{hold: false, fail: false, capacity: null}";
/// The services that a step may hold, fail or fill.
const std::vector<std::string> peers{"sim/multicast", "sim/outlif",         "sim/tcamService", "sim/nexthopGroup",
                                     "sim/recirc",    "sim/egressResource", "sim/ipkgv",       "sim/resourceTable"};

/// Every service that a sequence may hold, fail or fill is healthy again: one that still holds its answers keeps
/// what it last gave, a recirculation grant say. Where there is room again, each answers what it refused: the others
/// do so of themselves once they heal, while the recirculation service tries a refused request again only with
/// `retry`, which the healing turns on and at once off again, so that the rest of the sequence finds it as before.
/// The supervisor is active again too: an agent that started on the standby role starts its operations then. The TCAM
/// profiles' postcard databases are the switch's, not a peer's health: the settled restart keeps them
/// (`postcardProfiles` false), so that it judges the policies bound where a profile lacks their database.
std::string healing(bool postcardProfiles = true) {
  std::string heal = "{patch: [{";
  for (const std::string& peer : peers) {
    // The TCAM service's knobs also give the profile of the GRE and postcard databases.
    heal += peer + ": " +
            (peer == "sim/tcamService"
                 ? fmt::format("{{hold: false, fail: false, capacity: null, greDatabase: full, {}dbInvalid: [], "
                               "congestionDb: true}}",
                               postcardProfiles ? "postcardDb: null, " : "")
             : peer == "sim/recirc" ? "{hold: false, fail: false, capacity: null, retry: true}"
                                    : healthy) +
            ", ";
  }
  return heal +
         "sim/counterEngine: {enabled: true, counter: null}, sim/coprocessor: {hold: false, attached: true},"
         " sim/fabric: {failOpen: false, failIoctl: false}, sim/switch: {role: 5}}, {sim/recirc: {retry: false}}]}";
}

/// A parity report of every block of every FAP, at once, and an interrupt of each rewrite: an agent heeds the one or
/// the other, by whether it has parity handlers.
std::string everyChipFault(const SwitchKind& kind) {
  std::string raise;
  for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
    for (const int block : chipBlocks) {
      raise += fmt::format("{}{{fap: {}, block: {}}}", raise.empty() ? "" : ", ", fapName(fap), block);
    }
    for (const int id : chipInterrupts) {
      raise += fmt::format(", {{fap: {}, id: {}}}", fapName(fap), id);
    }
  }
  return fmt::format("{{patch: {{sim/interrupt: {{raise: [{}]}}}}}}", raise);
}

/// Makes the steps of one sequence. It keeps only what it needs to make sense: which FAPs are away, when the counts
/// were last asked for, what the ending may find left on purpose, and which ports the features concern, for a step
/// that moves one of them.
class SequenceMaker {
 public:
  SequenceMaker(const SwitchKind& kind, std::uint32_t seed) : kind_(kind), random_(seed), faultRandom_(~seed) {
    away_.assign(kind.chips.size(), false);
    changed_.assign(kind.chips.size(), false);
    slot_.assign(kind.chips.size(), firstSlot);
    chip_ = kind.chips;
    ports_.assign(kind.chips.size(), std::nullopt);
    for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
      id_.push_back(fap);
      eventor_.push_back(ownEventor(chip_[fap], fap));
    }
  }

  /// `length` random steps, and somewhere among them the settled restart. In half the sequences a move of a port that a
  /// feature concerns comes right before it, whole: a user who moves a port leaves it there, while the later steps of a
  /// sequence mostly move it again before anything judges what the move left, and the settled restart is the one
  /// judge of a switch that the steps leave as it stands. In half of each, a chip fault and its report come last
  /// before it, so that the restart's comparisons judge the rewrite.
  std::vector<std::string> make(int length) {
    std::vector<std::string> steps;
    // The draw of the restart's place has room above it for the move before it, and then for the fault, so that the
    // place stays as it was.
    const auto span = static_cast<std::size_t>(std::max(length, 1));
    const std::size_t restartDraw = below(4 * span);
    const int restartAfter = static_cast<int>(restartDraw % span);
    const bool movedBeforeRestart = restartDraw % (2 * span) >= span;
    const bool faultBeforeRestart = restartDraw >= 2 * span;
    // A step of several parts is played whole, the last of its parts past the length too.
    for (int i = 0; i < length || !pending_.empty(); ++i) {
      if (i == restartAfter) {
        if (movedBeforeRestart) {
          // What the step before left to come, then the move with all of its parts.
          steps.insert(steps.end(), pending_.begin(), pending_.end());
          pending_.clear();
          steps.push_back(movedPortStep());
          steps.insert(steps.end(), pending_.begin(), pending_.end());
          pending_.clear();
        }
        if (faultBeforeRestart) {
          steps.push_back(chipFaultStep());
        }
        steps.push_back(settledRestart);
      }
      if (pending_.empty()) {
        steps.push_back(next());
      } else {
        steps.push_back(pending_.front());
        pending_.pop_front();
      }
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
        const bool holder = relisted_ && relisted_->holder == fap;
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
        " tapagg/cliconfig: {mode: 0, mvGreSwitchIdPortIdToVlanMap: null, mvGrePolicyIdToVlanMap: null,"
        " fcsErrorMode: 0, fcsMode: 0, truncationSize: 0, greProtocol: null, tcamProfile: \"\","
        " sliceProfileConfig: null},"
        " interface/status/timestamping: {timestampingEnabled: false},"
        " timestamp/keyframe/cliconfig: {keyframeProfile: null},"
        " timestamp/keyframe/status: {profileIntfs: null, intfProfile: null},"
        " interface/config/tunnel/intf: {intfConfig: null},"
        " mirroring/config: {session: null, portMirroringDisabled: false, greTimestampingEnabled: false},"
        " mirroring/status: {grePayloadType: 0},"
        " hardware/duve/mirror/acl/config: {filteredTxMirrorInfo: [], egressMirroringSession: null},"
        " interface/input/forwardingmodel/mirroring: {intfForwardingModel: null},"
        " flowtracking/input/config/mirrorOnDrop/cli: {enabled: false},"
        " hardware/flowtracking/config/mirrorOnDrop: {tracker: null, shaperRate: 0, shaperBurst: 0},"
        " hardware/duve/mirroringGreTunnel/status: {tunnel: null},"
        " hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel: {lag: null},"
        " hardware/duve/duveLagInternalLagConfig/mirroringGreTunnel: {internalLag: null},"
        " sflow/hwconfigdir/sflow: {enabled: false, runIntf: null, runEgressIntf: null},"
        " sflow/hwconfigdir/sampledflowtracker: {enabled: false, runIntf: null},"
        " hardware/sflowAccel/hwConfig: {sampleRate: 0}, bridging/config: {switchIntfConfig: null},"
        " sampledflowtracker/runintfs/requestorintfs: {requestorIntfToIntfMapping: null},"
        " sflow/config: {dscpValue: 0, extensionSwitch: false, extensionBgp: false, inputSubintf: false,"
        " sampleRateByInterface: false, interfaceCounters: false, extensionRouter: false, extensionMpls: false,"
        " extensionTunnelIpv4Egress: false, extensionTunnelIpv4Ingress: false, extensionVniEgress: false,"
        " extensionVniIngress: false},"
        " sflow/status: {sflowVrfStatus: null, ingressSubintf: false, egressSubintf: false},"
        " hardware/sflowAccel/mapping: {intfMapping: null},"
        " hardware/sflowAccel/runnability: {runnable: false},"
        " hardware/sflowAccel/config: {slotDisabled: null, dropSampling: 0, outputPortChannel: false},"
        " sflow/runintfs/requestorintfs: {requestorIntfToIntfMapping: null},"
        " interface/status/subintf: {intfStatus: null}, hardware/duve/tunnel/intfLifFeature/status: {response: null},"
        " postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir},"
        " postcardtelemetry/samplePolicies/intf/input: {intf: null},"
        " postcardtelemetry/policyconfig: {vxlanConfig: null}, interface/status/eth/vxlan: {vtiStatus: null},"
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

  std::string port() { return portOf(below(kind_.chips.size())); }
  std::string portOf(std::size_t fap) {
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

  /// A change of a map of nexthop groups, possibly empty: a group's flag is random, or the group goes, so that a
  /// source of several groups comes down to one, or to none. The draw of the flag has room above its two values.
  std::string nexthopGroups() {
    std::vector<std::string> chosen;
    for (const std::string& name : nexthopGroupNames) {
      if (below(3) == 0) {
        const std::size_t flag = below(6);
        chosen.push_back(name + ": " + (flag == 5 ? "null" : flag % 2 == 1 ? "true" : "false"));
      }
    }
    return fmt::format("{{{}}}", fmt::join(chosen, ", "));
  }

  /// A source of two nexthop groups, a tap port or a class of either kind of policy, which reaches them through a
  /// multicast group, comes down to one of them at the next step, or to none.
  std::string nexthopGroupsDownStep() {
    const std::size_t kept = below(nexthopGroupNames.size());
    const std::size_t gone = (kept + 1 + below(nexthopGroupNames.size() - 1)) % nexthopGroupNames.size();
    const bool tapPort = below(3) == 0;
    const std::string source = tapPort ? portOrLag() : "";
    const bool policyMap = !tapPort && coin();
    const auto change = [&](const std::string& groups) {
      if (tapPort) {
        return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{tapNexthopGroup: {}}}}}}}}}}}", source,
                           groups);
      }
      return fmt::format(
          "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{{}: {{tapAggInternalNexthopGroupMap: {{{}: "
          "{{nexthopGroup: {}}}}}}}}}}}}}}}",
          policyMap ? "DuveAcl" : "DuveIvrel", policyMap ? "grpmap%P%C" : "grivrel%T%C", groups);
    };
    const std::string keptName = nexthopGroupNames[kept];
    const std::string goneName = nexthopGroupNames[gone];
    const bool keptFlag = coin();
    const bool goneFlag = coin();
    pending_.push_front(
        change(fmt::format("{{{}: null{}}}", goneName, below(4) == 0 ? ", " + keptName + ": null" : "")));
    return change(fmt::format("{{{}: {}, {}: {}}}", keptName, keptFlag, goneName, goneFlag));
  }

  /// A nexthop group's type as routing publishes it: GRE and MvGre, which TAP takes, MvGre marking the destinations of
  /// the group's sources; none yet; or IP-in-IP, which TAP reports as unsupported and programs all the same. The mark
  /// reaches no chip, and the test compares what the agent publishes only after a start, which marks anew: the change
  /// at run time is played by tests/scenarios/tap/nexthop-group-types.yaml.
  std::string nexthopTypeStep() {
    return fmt::format("{{patch: {{sim/nexthopGroup: {{group: {{{}: {{nhgType: {}}}}}}}}}}}", pick(nexthopGroupNames),
                       pick(std::vector<int>{2, 2, 10, 0, 5}));
  }

  /// A nexthop group's vias as routing resolves them: one, two that the group's sources choose between, or none.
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
        // A source with an ACL mirrors only what the ACL matches: an RX one through the ingress ACL's action, a TX one
        // through the egress PMF's profiles rather than the whole port. The ACL's type names its family.
        case 1:
          sources[portOrLag()] =
              fmt::format("{{direction: {}, aclName: {}, aclType: {}}}", 1 + below(2), pick(aclNames), below(2));
          break;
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
  enum class MirrorTarget { port, lag, greTunnel, cpu };
  static inline const std::vector<MirrorTarget> mirrorTargetKinds{
      MirrorTarget::port, MirrorTarget::port, MirrorTarget::lag, MirrorTarget::greTunnel, MirrorTarget::cpu};

  std::string mirrorTarget(MirrorTarget target) {
    switch (target) {
      case MirrorTarget::port: return port();
      case MirrorTarget::lag: return lag();
      case MirrorTarget::greTunnel: return mirrorTunnel;
      case MirrorTarget::cpu: return "Cpu";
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

  /// What a session does to its copies: it truncates them, removes their front, or sends those to the CPU to one of
  /// its queues (the default's, one whose port the switch has, or one whose port it lacks).
  std::string mirrorSessionSettingsStep() {
    const std::string session = mirrorSession();
    std::string settings;
    switch (below(3)) {
      case 0:
        settings = fmt::format("truncate: {}, truncationSize: {}", coin(), pick(std::vector<int>{0, 128, 200}));
        break;
      case 1: settings = fmt::format("headerRemovalSize: {}", pick(std::vector<int>{0, 14, 20})); break;
      default:
        settings = fmt::format("cpuQueue: {}",
                               pick(std::vector<std::string>{"\"\"", "CoppSystemDefault", "CoppSystemL3Ttl1"}));
    }
    return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: {{{}}}}}}}}}}}", session, settings);
  }

  /// The settings of every session, at run time or in a restart's patch: port mirroring turned off, and the time
  /// stamps of the copies into GRE tunnels.
  std::string mirrorGlobalsStep() {
    const std::string change =
        below(3) == 0
            // The mirroring agent's GRE payload type of its tunnels: unknown, L2, L3, L2 transparent.
            ? fmt::format("mirroring/status: {{grePayloadType: {}}}", below(4))
            : fmt::format("mirroring/config: {{{}: {}}}", coin() ? "portMirroringDisabled" : "greTimestampingEnabled",
                          below(3) == 0);
    return fmt::format("{{{}: {{{}}}}}", below(4) == 0 ? "restart" : "patch", change);
  }

  /// A session whose one target is a port of a FAP that comes and goes removes the front of its copies, and the FAP
  /// leaves at the next step, with it the session's place in the chips, while the session stays.
  std::string mirrorHeaderRemovalStep() {
    const std::string session = mirrorSession();
    const std::size_t fap = kind_.firstLeaving + below(kind_.chips.size() - kind_.firstLeaving);
    const std::string target = portOf(fap);
    const std::string source = portOf(below(kind_.firstLeaving));
    const std::size_t direction = below(3);
    const int removal = pick(std::vector<int>{14, 20});
    if (inList_ || away_[fap] || std::ranges::count(away_, false) < 2) {
      return "{wait: 0}";
    }
    pending_.push_front(leaves(fap));
    return fmt::format(
        "{{patch: {{mirroring/config: {{session: {{{}: {{id: {}, targetIntf: [{}], srcIntf: {{{}: {{direction: {}}}}}, "
        "headerRemovalSize: {}, greTunnelKey: null}}}}}}}}}}",
        session, session.substr(1), target, source, direction, removal);
  }

  /// Mirror-on-drop: whether it runs, the shaper of its copies, and the flow trackers that run in hardware, which keep
  /// the agent active.
  std::string mirrorOnDropStep() {
    switch (below(3)) {
      case 0: return fmt::format("{{patch: {{flowtracking/input/config/mirrorOnDrop/cli: {{enabled: {}}}}}}}", coin());
      case 1:
        return fmt::format(
            "{{patch: {{hardware/flowtracking/config/mirrorOnDrop: {{shaperRate: {}, shaperBurst: {}}}}}}}",
            pick(std::vector<int>{0, 1000, 50000}), pick(std::vector<int>{16, 64}));
      default:
        return fmt::format("{{patch: {{hardware/flowtracking/config/mirrorOnDrop: {{tracker: {}}}}}}}",
                           pick(std::vector<std::string>{"[]", "[t1]", "[t1, t2]"}));
    }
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

  /// A session that mirrors a port into the GRE tunnel, with the tunnel, its next hops and its internal LAG, whose
  /// members the LAG agent configures for every FAP, in one patch: apart, as the other steps draw them, they seldom
  /// all stand at once. The tunnel's id is drawn near and past the width of each field that holds it
  /// (`greTunnelIds`); of the LAG's two members the second may be unresolved.
  std::string greMirrorStep() {
    const std::string session = mirrorSession();
    const unsigned tunnelId = pick(greTunnelIds);
    const std::string nextHop = port();
    const std::string otherHop = coin() ? port() : "\"\"";
    const std::size_t lagNumber = 7 + below(2);
    const std::string source = port();
    return fmt::format(
        "{{patch: {{hardware/duve/mirroringGreTunnel/status: {{tunnel: {{\"10.0.0.1,10.0.0.2\": {{tunnelIntf: {}, "
        "tunnelId: {:#x}, isInternal: true, nextHop: [{}]}}}}}}, "
        "hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel: {{lag: {{{}: {{valid: true, lagId: "
        "{{partition: 2, lagNumber: {}}}}}}}}}, "
        "hardware/duve/duveLagInternalLagConfig/mirroringGreTunnel: {{internalLag: {{\"2,{},{}\": {{member: {{0: {}, "
        "1: {}}}}}}}}}, "
        "mirroring/config: {{session: {{{}: {{id: {}, targetIntf: [{}], srcIntf: {{{}: {{direction: {}}}}}, "
        "greTunnelKey: {{src: 10.0.0.1, dst: 10.0.0.2}}}}}}}}}}}}",
        mirrorTunnel, tunnelId, nextHop, mirrorTunnel, lagNumber, lagNumber, everyFapMask, nextHop, otherHop, session,
        session.substr(1), mirrorTunnel, source, below(3));
  }

  /// A session's monitoring of congestion, or whether the TCAM profile has the mirror-on-congestion database.
  std::string mirrorCongestionStep() {
    if (below(4) == 0) {
      return fmt::format("{{patch: {{sim/tcamService: {{congestionDb: {}}}}}}}", below(3) != 0);
    }
    return fmt::format("{{patch: {{mirroring/config: {{session: {{{}: {{congestionMonitor: {}}}}}}}}}}}",
                       mirrorSession(), coin());
  }

  /// The ACL programming's records of the egress ACLs that mirror: the sources that an egress ACL filters for a
  /// session, whose set the step replaces (empty, one or two records), and the sessions that egress ACLs name. A record
  /// may name a session that has no target, or one that mirrors into the GRE tunnel.
  std::string mirrorAclStep() {
    if (coin()) {
      std::vector<std::string> records;
      for (std::size_t count = below(3); count > 0; --count) {
        records.push_back(fmt::format("{{session: {}, intf: {}, aclKey: {{name: {}, aclType: {}}}}}", mirrorSession(),
                                      port(), pick(aclNames), below(2)));
      }
      return fmt::format("{{patch: {{hardware/duve/mirror/acl/config: {{filteredTxMirrorInfo: [{}]}}}}}}",
                         fmt::join(records, ", "));
    }
    return fmt::format("{{patch: {{hardware/duve/mirror/acl/config: {{egressMirroringSession: {{{}: {}}}}}}}}}",
                       mirrorSession(), coin() ? "null" : fmt::format("[{{name: {}, direction: 1}}]", pick(aclNames)));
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

  /// TAP tunnels: their ends, tap members, default destination and protocols; and, in half the draws, tap ports that
  /// terminate tunnels of their own.
  std::string tunnelStep() {
    const std::string tunnel = tapTunnel();
    const auto config = [&](const std::string& change) {
      return fmt::format("{{patch: {{interface/config/tunnel/intf: {{intfConfig: {{{}: {}}}}}}}}}", tunnel, change);
    };
    switch (below(12)) {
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
      default: {
        // A port, the same port of every FAP, or a LAG with a member on a FAP that stays and one on a FAP that comes
        // and goes terminates a tunnel. When a FAP leaves and another comes under its id, the newcomer's entries take
        // the places, and the counters, that those of the FAP that left held.
        const std::string intf = coin() ? lag() : port();
        if (below(4) == 0) {
          return fmt::format(
              "{{patch: {{tapagg/hwconfig: {{tapPort: {{{}: {{greStrip: null, tapAllowedGreTunnel: null}}}}}}}}}}",
              intf);
        }
        const std::string tunnel =
            pick(std::vector<std::string>{"10.1.2.3,0.0.0.0,4294967295,0,false", "10.1.2.4,10.9.9.9,25944,14,false",
                                          ",,4294967295,0,false", "::1,::,4294967295,0,true"});
        const auto terminating = [&](const std::string& tapPort) {
          return fmt::format("{}: {{greStrip: true, tapAllowedGreTunnel: [\"{}\"]}}", tapPort, tunnel);
        };
        const std::string terminated = fmt::format("tapagg/hwconfig: {{tapPort: {{{}}}}}", terminating(intf));
        if (!intf.starts_with("Port-Channel")) {
          if (coin()) {
            return fmt::format("{{patch: {{{}}}}}", terminated);
          }
          const int number = std::stoi(intf.substr(std::string_view("Ethernet").size()));
          std::vector<std::string> ports;
          for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
            ports.push_back(terminating(
                fmt::format("Ethernet{}", static_cast<int>(fap) * portsPerFap + (number - 1) % portsPerFap + 1)));
          }
          return fmt::format("{{patch: {{tapagg/hwconfig: {{tapPort: {{{}}}}}}}}}", fmt::join(ports, ", "));
        }
        const std::size_t staying = below(kind_.firstLeaving);
        const std::size_t leaving = kind_.firstLeaving + below(kind_.chips.size() - kind_.firstLeaving);
        return fmt::format("{{patch: {{{}, sim/lag: {{member: {{{}: [{}, {}]}}}}}}}}", terminated, intf,
                           portOf(staying), portOf(leaving));
      }
    }
  }

  /// MvGre mappings, VLAN 0 among them, and the counters of GRE termination.
  std::string mvGreOrCounterStep() {
    const std::size_t kind = below(7);
    switch (kind) {
      case 0:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{mvGreSwitchIdPortIdToVlanMap: {{\"{},{}\": {}}}}}}}}}",
                           pick(mvGreSwitchIds), pick(mvGrePortIds), vlanMapping());
      case 1:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{mvGrePolicyIdToVlanMap: {{{}: {}}}}}}}}}",
                           pick(mvGrePolicyIds), vlanMapping());
      case 2:
      case 3:
      case 4: {
        // Traffic on the counters where GRE termination entries stand first, of every FAP, so that a tunnel's count
        // grows before the requests, the resets and the removals that follow; mostly the command line asks at once,
        // so that the tunnels hold counts when a reset, a tunnel's removal or the settled restart comes.
        std::vector<std::string> counters;
        for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
          for (const int core : {0, 1}) {
            for (const int index : {0, 1, 4096, 4097, 4102}) {
              const std::size_t packets = below(20);
              counters.push_back(fmt::format("\"{},{},{}\": {{packets: {}, bytes: {}}}", fapName(fap), core, index,
                                             packets, packets * 64 + below(2000)));
            }
          }
        }
        const std::string traffic = fmt::format("sim/counterEngine: {{counter: {{{}}}}}", fmt::join(counters, ", "));
        return below(4) == 0 ? fmt::format("{{patch: {{{}}}}}", traffic)
                             : fmt::format("{{patch: [{{{}}}, {}]}}", traffic, counterRequest());
      }
      case 5: return fmt::format("{{patch: {{sim/counterEngine: {{enabled: {}}}}}}}", below(4) != 0);
      default: return fmt::format("{{patch: {}}}", counterRequest());
    }
  }
  /// The command line's request for the tunnels' counts, which resets them in half the draws.
  std::string counterRequest() {
    return fmt::format("{{tapagg/cliconfig: {{tapTunnelCounterUpdateRequestTime: {}, tapTunnelCounterReset: {}}}}}",
                       ++counterRequestTime_, coin());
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
      case 6: {
        // Egress sampling, through a recirculation port of each FAP and core.
        const std::string intf = below(4) == 0 ? subInterface() : portOrLag();
        const bool sampled = coin();
        noteConcern(Concern::egressSampled, intf, sampled);
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runEgressIntf: {{{}: {}}}}}}}}}", intf,
                           sampled ? "true" : "null");
      }
      case 0:
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{enabled: {}, sampleRate: {}}}}}}}", below(4) != 0,
                           pick(std::vector<int>{1000, 16384, 1}));
      case 1:
      case 2: {
        const std::string intf = below(4) == 0 ? subInterface() : portOrLag();
        const std::string value = pick(std::vector<std::string>{"0", "1", "2", "2", "null"});
        noteConcern(Concern::sampled, intf, value != "null" && value != "0");
        return fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runIntf: {{{}: {}}}}}}}}}", intf, value);
      }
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
    switch (below(10)) {
      case 9: return sflowAccelSettingsStep(vrf);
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

  /// What accelerated sFlow reports besides its samples: a VRF's agent addresses apart from its source addresses, a
  /// collector of IPv6, the DSCP of the datagrams, whether sub-interfaces are sampled each way (their ESEM entries),
  /// and the extensions that the operator asks for, which the accelerator cannot give.
  std::string sflowAccelSettingsStep(const std::string& vrf) {
    switch (below(7)) {
      case 5:
        return fmt::format("{{patch: {{hardware/sflowAccel/hwConfig: {{sampleRate: {}}}}}}}",
                           pick(std::vector<int>{0, 1000, 16384}));
      case 6:
        // A port's native VLAN, which the ESEM entries of its sub-interfaces' samples name.
        return fmt::format("{{patch: {{bridging/config: {{switchIntfConfig: {{{}: {}}}}}}}}}", port(),
                           coin()
                               ? "null"
                               : fmt::format("{{switchportModeAndNativeVlan: {{switchportMode: 6, nativeVlan: {}}}}}",
                                             pick(std::vector<int>{1, 100})));
      case 0:
        return fmt::format(
            "{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: {{agentIpAddr: {}, agentIp6Addr: {}}}}}}}}}}}", vrf,
            pick(std::vector<std::string>{"\"\"", "10.2.2.2"}),
            pick(std::vector<std::string>{"\"\"", "\"2001:db8::2\""}));
      case 1:
        return fmt::format(
            "{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: {{collectorIp6AndPort: {{c{}: {}}}}}}}}}}}}}", vrf,
            below(3), coin() ? "null" : fmt::format("{{ip: \"2001:db8::9\", port: {}}}", 6343 + below(3)));
      case 2:
        return fmt::format("{{patch: {{sflow/status: {{{}: {}}}}}}}", coin() ? "ingressSubintf" : "egressSubintf",
                           coin());
      case 3: return fmt::format("{{patch: {{sflow/config: {{dscpValue: {}}}}}}}", pick(std::vector<int>{0, 8, 46}));
      default:
        return fmt::format("{{patch: {{sflow/config: {{{}: {}}}}}}}",
                           pick(std::vector<std::string>{"extensionSwitch", "extensionBgp", "inputSubintf",
                                                         "sampleRateByInterface", "interfaceCounters"}),
                           coin());
    }
  }

  /// The rest of what the accelerator's report of the features that it leaves to software reads: the extensions that
  /// `sflowAccelSettingsStep` does not draw, at run time or in a restart's patch; and drop sampling and output on a
  /// port-channel of the acceleration configuration, which the report judges from a configuration of its own that
  /// nobody writes, so that a start never lists them, and which nothing else of the agent reads: each takes the value
  /// that would list it, or its default.
  std::string sflowAccelReportStep() {
    if (coin()) {
      return fmt::format(
          "{{{}: {{sflow/config: {{{}: {}}}}}}}", below(4) == 0 ? "restart" : "patch",
          pick(std::vector<std::string>{"extensionRouter", "extensionMpls", "extensionTunnelIpv4Egress",
                                        "extensionTunnelIpv4Ingress", "extensionVniEgress", "extensionVniIngress"}),
          coin());
    }
    return fmt::format(
        "{{patch: {{hardware/sflowAccel/config: {{{}}}}}}}",
        coin() ? fmt::format("dropSampling: {}", below(2)) : fmt::format("outputPortChannel: {}", coin()));
  }

  /// Where the accelerator sends its datagrams from, and how they reach the collectors: the second slot alone, whose
  /// FAPs stand there only after a move or a return in that slot (`sflowAccelStep` draws both slots, the first alone
  /// and none); a VRF that sends from an IPv6 source to an IPv6 collector, which makes the accelerator serve that
  /// family alone, or whose IPv6 source goes, which gives the other family back; and after the start a VRF's VLAN and
  /// router MAC address towards its collectors of either family, which the collectors' tunnels name.
  std::string sflowAccelPathStep() {
    const std::string vrf = pick(sflowVrfs);
    switch (below(5)) {
      case 0: return "{patch: {hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [2]}}}";
      case 1:
        return fmt::format(
            "{{patch: {{sflow/status: {{sflowVrfStatus: {{{}: {}}}}}}}}}", vrf,
            below(4) == 0
                ? "{srcIp6Addr: null}"
                : fmt::format("{{sendingSflowDatagrams: true, srcIp6Addr: \"2001:db8::1\", collectorIp6AndPort: "
                              "{{c{}: {{ip: \"2001:db8::{}\", port: {}}}}}}}",
                              below(3), pick(std::vector<std::string>{"9", "a"}), 6343 + below(3)));
      default:
        return fmt::format(
            "{{patch: {{{}: {{vrfVlan: {{{}: {}}}}}}}}}", below(3) == 0 ? "ip/status" : "ip6/status", vrf,
            below(4) == 0 ? "null"
                          : fmt::format("{{vlanId: {}, ethAddr: \"{}\"}}", 120 + 10 * below(3),
                                        pick(std::vector<std::string>{"00:00:00:00:00:00", "00:1c:73:00:00:01"})));
    }
  }

  /// The datagram transmission threshold of accelerated sFlow, at run time or in a restart's patch: the engines take a
  /// new one only when they are programmed next, as a start programs them.
  std::string thresholdStep() {
    const DatagramThreshold& threshold = pick(datagramThresholds);
    return fmt::format(
        "{{{}: {{hardware/sflowAccel/config: {{datagramTransmissionThreshold: {}, datagramTransmissionThresholdType: "
        "{}}}}}}}",
        below(4) == 0 ? "restart" : "patch", threshold.value, threshold.type);
  }

  /// What an accelerated datagram says of its sender, changed once the accelerator runs on every slot and has
  /// programmed its FAPs: the source address of the VRF that the initial state sends from, which is also the agent
  /// address in the Eventor builders' headers, that VRF's VLAN towards its collectors, the DSCP, or which VRFs hand
  /// over its collector. The other steps seldom change these between a programming and the settled restart, with a
  /// restart seldom far away, so that a header that keeps an old value, or a collector that two VRFs share, would
  /// seldom be compared. As a member of a list of patches, the change alone.
  std::string datagramSenderStep() {
    std::vector<std::string> values;
    std::string change;
    std::string before;
    std::string after;
    switch (below(4)) {
      case 3: {
        // Both VRFs send to one collector from one source address over one VLAN, and so hand over one collector; then
        // one of them lets go of it, by a VLAN of its own, by the collector's removal, by its sending stopping or by
        // going, and the other still sends through the collector's tunnel.
        const std::string vrf = pick(sflowVrfs);
        before =
            "sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, "
            "collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}, red: {sendingSflowDatagrams: true, srcIpAddr: "
            "10.1.1.1, collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}}}, ip/status: {vrfVlan: {default: "
            "{vlanId: 120}, red: {vlanId: 120}}}";
        after = pick(std::vector<std::string>{
            fmt::format("ip/status: {{vrfVlan: {{{}: {{vlanId: 130}}}}}}", vrf),
            fmt::format("sflow/status: {{sflowVrfStatus: {{{}: {{collectorIpAndPort: {{c1: null}}}}}}}}", vrf),
            fmt::format("sflow/status: {{sflowVrfStatus: {{{}: {{sendingSflowDatagrams: false}}}}}}", vrf),
            fmt::format("sflow/status: {{sflowVrfStatus: {{{}: null}}}}", vrf)});
        break;
      }
      case 0:
        values = {"10.1.1.1", "10.1.1.2", "10.1.1.3"};
        change = "sflow/status: {{sflowVrfStatus: {{default: {{sendingSflowDatagrams: true, srcIpAddr: {}}}}}}}";
        break;
      case 1:
        values = {"120", "130", "140"};
        change = "ip/status: {{vrfVlan: {{default: {{vlanId: {}}}}}}}";
        break;
      default:
        values = {"0", "8", "46"};
        change = "sflow/config: {{dscpValue: {}}}";
        break;
    }
    if (!values.empty()) {
      const std::size_t first = below(values.size());
      before = fmt::format(fmt::runtime(change), values[first]);
      after = fmt::format(fmt::runtime(change), values[(first + 1 + below(values.size() - 1)) % values.size()]);
    }
    if (inList_) {
      return fmt::format("{{patch: {{{}}}}}", after);
    }
    // The engines take a change 45 s after it, and sample again 30 s later.
    pending_.insert(pending_.begin(), {"{wait: 80}", fmt::format("{{patch: {{{}}}}}", after)});
    return fmt::format(
        "{{patch: {{hardware/sflowAccel/runnability: {{runnable: true}}, hardware/sflowAccel/config: {{slotDisabled: "
        "null}}, {}}}}}",
        before);
  }

  /// The sampled flow tracker, which samples as software sFlow does, while sFlow is not enabled: its switch, rate and
  /// sampled interfaces, and its requestors' mapping of sub-interfaces.
  std::string sflowTrackerStep() {
    switch (below(4)) {
      case 0:
        return fmt::format("{{patch: {{sflow/hwconfigdir/sampledflowtracker: {{enabled: {}, sampleRate: {}}}}}}}",
                           below(3) != 0, pick(std::vector<int>{1000, 4096}));
      case 1: {
        const std::string parent = port();
        return fmt::format(
            "{{patch: {{sampledflowtracker/runintfs/requestorintfs: {{requestorIntfToIntfMapping: {{{}: {}}}}}}}}}",
            parent, coin() ? "null" : fmt::format("{{intf: [{0}, {0}.10]}}", parent));
      }
      default:
        return fmt::format("{{patch: {{sflow/hwconfigdir/sampledflowtracker: {{runIntf: {{{}: {}}}}}}}}}",
                           below(4) == 0 ? subInterface() : portOrLag(),
                           pick(std::vector<std::string>{"1", "2", "2", "null"}));
    }
  }

  /// Postcards over VXLAN, on a switch that supports the marker mode: the mode, and the VXLAN port of the tunnel
  /// interface that the marker rule matches; and the match fields of a class beyond its protocol, of either family.
  std::string postcardMatchStep() {
    switch (below(4)) {
      case 0:
        return fmt::format("{{patch: {{postcardtelemetry/policyconfig: {{vxlanConfig: {}}}}}}}",
                           below(3) == 0 ? "null" : fmt::format("{{markerModeEnabled: {}}}", coin()));
      case 1:
        return fmt::format(
            "{{patch: {{interface/status/eth/vxlan: {{vtiStatus: {{Vxlan1: {}}}}}}}}}",
            below(3) == 0 ? "null" : fmt::format("{{udpDstPort: {}}}", pick(std::vector<int>{4789, 8472})));
      default:
        return fmt::format(
            "{{patch: {{postcardtelemetry/samplePolicies/input/cli: {{cmapType: {{cmap: {{tcp: {}}}}}}}}}}}",
            pick(std::vector<std::string>{
                "{ipProtocol: 6, sourcePrefix: null, destinationPrefix: null, sourcePort: null, destinationPort: "
                "null, tcpFlags: 0, tcpFlagsMask: 0}",
                "{sourcePrefix: 10.1.1.0/24, destinationPort: {port: 80, mask: 0xFFFF}}",
                "{destinationPrefix: 10.2.0.0/16}", "{tcpFlags: 0x12, tcpFlagsMask: 0x12}",
                "{sourcePrefix: \"2001:db8:1:2::/64\"}", "{ipProtocol: 17, sourcePort: {port: 0x100, mask: 0xFF00}}",
                "{ipProtocol: 0}"}));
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
    // Another TCAM id of another generation, and one without a rewrite.
    std::vector<int> ids = chipInterrupts;
    ids.insert(ids.end(), {50688, 12345});
    return fmt::format("{{patch: {{sim/interrupt: {{raise: [{{fap: {}, id: {}}}]}}}}}}", fap, pick(ids));
  }

  /// A fault that the chip layer reports, in the state that the steps before left: a FAP's TCAM zeroed, or an entry
  /// spoilt that mirroring writes whatever is configured, on a FAP that has its tables; then the parity report of its
  /// block and the interrupt of its rewrite, of which the agent heeds one, by whether it has parity handlers. The
  /// settled restart that follows compares with a start what the rewrite wrote. Mirroring's entries are the sniff
  /// actions and probabilities of its profiles 1 to 14, which it writes whether sessions hold them or not, and the
  /// mirror initialisation's code map: no entry that the settled restart's damage leaves (ChipDamage.cpp), which no
  /// rewrite writes again. Its draws are its own, so that those of the steps after it stay as they were.
  std::string chipFaultStep() {
    std::swap(random_, faultRandom_);
    const std::string step = chipFault();
    std::swap(random_, faultRandom_);
    return step;
  }

  std::string chipFault() {
    std::vector<std::size_t> there;
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap]) {
        there.push_back(fap);
      }
    }
    if (there.empty()) {
      return "{wait: 0}";
    }
    const std::size_t fap = pick(there);
    // Mode Jericho's chip has none of mirroring's tables. The TCAM holds the most features' entries.
    std::vector<int> others;
    std::ranges::remove_copy(chipBlocks, std::back_inserter(others), tcamBlock);
    const int block = chip_[fap] == "Jericho" || below(4) == 0 ? tcamBlock : pick(others);
    return Faults::chipFaultStep({.fap = fapName(fap), .block = block, .draw = static_cast<std::uint32_t>(random_())});
  }

  /// Postcard telemetry: whether its agent runs, a policy of each family, their bindings, one of them past its
  /// programming's time-out, the sample bits, and the TCAM profile's postcard databases.
  std::string postcardStep() {
    const std::string policy = pick(postcardPolicies);
    switch (below(8)) {
      case 7: {
        // An interface comes to a policy while the TCAM service holds its answers past the programming's time-out,
        // which undoes it; then the service answers.
        const std::string intf = port();
        noteConcern(Concern::postcardBound, intf, true);
        const std::string binding =
            fmt::format("postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}", intf, policy);
        if (inList_) {
          return fmt::format("{{patch: {{{}}}}}", binding);
        }
        pending_.insert(pending_.begin(),
                        {fmt::format("{{wait: {}}}", longestTimeOut), "{patch: {sim/tcamService: {hold: false}}}"});
        return fmt::format("{{patch: [{{sim/tcamService: {{hold: true}}}}, {{{}}}]}}", binding);
      }
      case 0:
        return fmt::format("{{patch: {{postcardtelemetry/activeAgent/postcardTelemetry: {}}}}}",
                           below(3) == 0 ? "null" : "{_type: Qel::Dir}");
      case 1: return postcardPolicyStep(policy, below(4) == 0);
      case 2:
      case 3: {
        const std::string intf = port();
        const bool bound = below(3) != 0;
        noteConcern(Concern::postcardBound, intf, bound);
        return fmt::format("{{patch: {{postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}}}}}", intf,
                           bound ? policy : "null");
      }
      case 4:
        return fmt::format("{{patch: {{postcardtelemetry/sampleData: {{value: {}, mask: 0x00FF}}}}}}",
                           pick(std::vector<std::string>{"0x1234", "0x5678"}));
      case 5: return postcardProfileStep();
      default:
        return fmt::format("{{patch: {{sim/tcamService: {{dbInvalid: [{}]}}}}}}",
                           coin() ? "" : fapName(below(kind_.chips.size())));
    }
  }

  /// A postcard policy of its family, with one class or two, or none.
  std::string postcardPolicyStep(const std::string& policy, bool removed) {
    return fmt::format(
        "{{patch: {{postcardtelemetry/samplePolicies/input/cli: {{pmapType: {{pmap: {{{}: {}}}}}, cmapType: "
        "{{cmap: "
        "{{tcp: {{ipProtocol: 6}}, any: {{}}}}}}}}}}}}",
        policy,
        removed ? "null"
                : fmt::format("{{aclType: {}, currCfg: {{classAction: {{tcp: {{seq: 10, policyAction: {{40: "
                              "{{_type: PolicyMap::Sample}}}}}}{}}}}}}}",
                              policy == "p4" ? 0 : 1,
                              coin() ? ", any: {seq: 20, policyAction: {40: {_type: PolicyMap::Sample}}}" : ""));
  }

  /// A postcard policy changes, and is installed anew on every interface bound to it, while the label service holds
  /// its answers; before they come, a FAP moves to the other slot, whose TCAM profile lacks the postcard databases that
  /// the slot it left holds on the account of a FAP that stays there: the TCAM service then refuses the policy's
  /// entries on the moved FAP for the profile while the change awaits the labels of its other interfaces. Not a member
  /// of a list of patches, whose one change would play none of this.
  std::string postcardSlotStep() {
    std::vector<std::size_t> present;
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap]) {
        present.push_back(fap);
      }
    }
    if (inList_ || present.size() < 2) {
      return "{wait: 0}";
    }
    const std::size_t moved = pick(present);
    std::erase_if(present, [&](std::size_t fap) { return fap == moved || slot_[fap] != slot_[moved]; });
    const std::string profile = present.empty()
                                    ? "{wait: 0}"
                                    : fmt::format(
                                          "{{patch: {{sim/tcamService: {{postcardDb: {{99: {{fap: [{0}]}}, 157: {{fap: "
                                          "[{0}]}}}}}}}}}}",
                                          fapName(pick(present)));
    const std::string fields = replaced(moved, chip_[moved], slot_[moved] == firstSlot ? otherSlot : firstSlot);
    if (fields.empty()) {
      return "{wait: 0}";
    }
    changed_[moved] = true;
    pending_.insert(
        pending_.begin(),
        {"{wait: 2}", "{patch: {sim/ipkgv: {hold: true}}}", postcardPolicyStep(pick(postcardPolicies), false),
         fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {{{}}}}}}}}}}}", fapName(moved), fields),
         "{patch: {sim/ipkgv: {hold: false}}}"});
    return profile;
  }

  /// The postcard databases of the TCAM profiles: a database in one FAP's profile alone, both in one's, each in
  /// another's (crossed), a key that lacks a qualifier, or the full profile. The FAPs of a slot share a profile, so
  /// where every FAP present stands in one slot, one of them first moves to the other in place, mostly: the profiles
  /// then differ, and the policies bound on each FAP meet what its own holds.
  std::string postcardProfileStep() {
    const std::size_t faps = kind_.chips.size();
    const std::size_t fap = below(faps);
    const std::string one = fapName(fap);
    const std::string another = fapName((fap + 1 + below(faps - 1)) % faps);
    const int db = pick(std::vector<int>{99, 157});
    std::string knob;
    switch (below(6)) {
      case 0: knob = fmt::format("{}: null", db); break;
      case 1: knob = fmt::format("{}: {{missingQualifier: [172]}}", db); break;
      case 2: knob = fmt::format("99: {{fap: [{}]}}, 157: {{fap: [{}]}}", one, one); break;
      case 3: knob = fmt::format("99: {{fap: [{}]}}, 157: {{fap: [{}]}}", one, another); break;
      default: knob = fmt::format("{}: {{fap: [{}]}}", db, one); break;
    }
    const std::string profile = fmt::format("{{sim/tcamService: {{postcardDb: {{{}}}}}}}", knob);
    std::vector<std::size_t> present;
    for (std::size_t other = 0; other < faps; ++other) {
      if (!away_[other]) {
        present.push_back(other);
      }
    }
    const bool oneSlot =
        std::ranges::all_of(present, [&](std::size_t other) { return slot_[other] == slot_[present.front()]; });
    if (present.size() < 2 || !oneSlot || below(4) == 0) {
      return fmt::format("{{patch: {}}}", profile);
    }
    const std::size_t moved = pick(present);
    const std::string fields = replaced(moved, chip_[moved], slot_[moved] == firstSlot ? otherSlot : firstSlot);
    if (fields.empty()) {
      return fmt::format("{{patch: {}}}", profile);
    }
    changed_[moved] = true;
    return fmt::format("{{patch: [{{sim/switch: {{fap: {{{}: {{{}}}}}}}}}, {}]}}", fapName(moved), fields, profile);
  }

  /// A port comes to a postcard policy while the TCAM service holds its answers and the label service fails, and a port
  /// list relists it on another FAP before its entries come, which answers its event: the entries follow the port, and
  /// once the TCAM service lets go its label is written there and refused, with no event waiting for it. The label
  /// service heals a little later. Not a member of a list of patches, whose one change would play none of this.
  std::string postcardLabelStep() {
    std::vector<std::size_t> there;
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap]) {
        there.push_back(fap);
      }
    }
    const std::string policy = pick(postcardPolicies);
    const std::size_t drawn = below(kind_.chips.size());
    const int number = static_cast<int>(drawn) * portsPerFap + 1 + static_cast<int>(below(configuredPortsPerFap));
    if (inList_ || there.size() < 2 || away_[drawn] || eventor_[drawn] == number) {
      return "{wait: 0}";
    }
    std::erase(there, drawn);
    const std::size_t holder = pick(there);
    const std::string intf = fmt::format("Ethernet{}", number);
    noteConcern(Concern::postcardBound, intf, true);
    std::vector<std::string> move = relistedBack(drawn);
    std::vector<int> numbers = ownNumbers(drawn);
    std::erase(numbers, number);
    ports_[drawn] = listOf(drawn, numbers);
    move.push_back(portsChange(drawn));
    ports_[holder] = fmt::format("{},Ethernet{}", portList(holder), number);
    move.push_back(portsChange(holder));
    relisted_ = Relisted{drawn, holder, number};
    pending_.insert(
        pending_.begin(),
        {fmt::format("{{patch: {{postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}}}}}", intf, policy),
         fmt::format("{{patch: [{}]}}", fmt::join(move, ", ")), "{patch: {sim/tcamService: {hold: false}}}",
         "{wait: 2}", "{patch: {sim/ipkgv: {fail: false}}}"});
    return "{patch: {sim/tcamService: {hold: true}, sim/ipkgv: {fail: true}}}";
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
            pick(std::vector<const char*>{
                "{truncationSize: 128}", "{truncationSize: null}", "{vxlanStrip: true}",
                "{vxlanStrip: null, greStrip: true}", "{identityTag: {outer: 5}}",
                "{identityTag: null, gtpStrip: true}", "{headerRemove: {size: 14, preserveEth: true}}",
                "{headerRemove: {size: 20}, mvGrePortId: 7}", "{headerRemove: null, mvGrePortId: null}",
                "{macAddress: {dst: \"00:00:00:00:00:0a\", src: \"00:00:00:00:00:0b\"}}", "{macAddress: null}"}));
      case 11:
        return fmt::format(
            "{{patch: {{tapagg/hwconfig: {{toolPort: {{{}: {}}}}}}}}}", portOrLag(),
            pick(std::vector<const char*>{
                "{truncationSize: 200}", "{truncationSize: null}", "{idTagMode: 1}", "{idTagMode: null, mplsPop: true}",
                "{removeVlans: 1}", "{removeVlans: 2}", "{removeVlans: null, mplsPop: null}", "{mvGreTagMode: 3}",
                "{mvGreTagMode: null}", "{vnStrip: true}", "{vnStrip: null, brStrip: true}", "{brStrip: null}"}));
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

  /// The numbers that the LAG peer gives a LAG as it comes, and a port as it joins a LAG, where they are free.
  std::string lagNumberStep() {
    if (coin()) {
      return fmt::format("{{patch: {{sim/lag: {{number: {{{}: {}}}}}}}}}", lag(),
                         pick(std::vector<std::string>{"null", "0", "5", "2"}));
    }
    return fmt::format("{{patch: {{sim/lag: {{memberNumber: {{{}: {}}}}}}}}}", port(),
                       pick(std::vector<std::string>{"null", "0", "3", "1"}));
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
    if (!away_[fap]) {
      return leaves(fap);
    }
    away_[fap] = false;
    // A FAP that comes takes the lowest FAP id that none holds, and a slot's FAPs hold ids next to one another: where
    // that id lies among the other slot's FAPs, the FAP comes back in that slot instead.
    id_[fap] = lowestFreeId();
    if (!slotsHoldNeighbouringIds()) {
      slot_[fap] = slot_[fap] == firstSlot ? otherSlot : firstSlot;
      changed_[fap] = true;
    }
    chip_[fap] = chip;
    ports_[fap].reset();
    eventor_[fap] = ownEventor(chip, fap);
    const std::string comes =
        fmt::format("{{sim/switch: {{fap: {{{}: {{{}{}}}}}}}}}", fapName(fap), fapFields(chip, fap),
                    slot_[fap] == firstSlot ? "" : fmt::format(", slot: {}", slot_[fap]));
    // A FAP whose port another FAP holds for now takes it back: the other FAP gives it up first.
    if (relisted_ && relisted_->origin == fap) {
      const std::size_t holder = relisted_->holder;
      relisted_.reset();
      ports_[holder].reset();
      return fmt::format("{{patch: [{}, {}]}}", portsChange(holder), comes);
    }
    if (relisted_ && relisted_->holder == fap) {
      relisted_.reset();
    }
    return fmt::format("{{patch: {}}}", comes);
  }

  /// The FAP leaves the switch.
  std::string leaves(std::size_t fap) {
    away_[fap] = true;
    id_[fap].reset();
    eventor_[fap].reset();
    // A FAP that leaves takes the port relisted on it along.
    if (relisted_ && relisted_->holder == fap) {
      relisted_.reset();
    }
    return fapPatch(fap, "null");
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

  /// The changes that give the relisted port back, the holder giving it up first: none if no port is relisted. The
  /// origin's own list is left out where `listedAnew`, the FAP whose list the step changes next, is the origin.
  std::vector<std::string> relistedBack(std::optional<std::size_t> listedAnew) {
    std::vector<std::string> changes;
    if (!relisted_) {
      return changes;
    }
    const Relisted back = *relisted_;
    relisted_.reset();
    ports_[back.holder].reset();
    changes.push_back(portsChange(back.holder));
    // An origin that is away gets its own ports back when it comes.
    ports_[back.origin].reset();
    if (back.origin != listedAnew && !away_[back.origin]) {
      changes.push_back(portsChange(back.origin));
    }
    return changes;
  }

  /// A FAP that is there changes its port list at run time, or in a restart's patch: its first port goes, so that
  /// every later port moves down one FAP port (its Eventor port among them); a port comes in the middle; two ports swap
  /// places; a port is relisted on another FAP that is there; or the FAPs get their own ports back.
  std::string portListStep() {
    const std::size_t fap = below(kind_.chips.size());
    const std::size_t change = below(5);
    const bool inRestart = below(4) == 0 && !inList_;
    if (away_[fap]) {
      return "{wait: 0}";
    }
    const int first = static_cast<int>(fap) * portsPerFap + 1;
    const int last = first + portsPerFap - 1;
    const std::string flood = chip_[fap] == "Jericho" ? "" : fmt::format("L3Flood{},", fap + 1);
    // A relisted port goes back before either FAP's list changes again.
    std::vector<std::string> changes =
        relisted_ && (relisted_->origin == fap || relisted_->holder == fap || change == 3) ? relistedBack(fap)
                                                                                           : std::vector<std::string>{};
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
        relisted_ = {fap, holder, first + 1};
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

  /// What makes a port one whose move may undo what a feature made of it: a feature's configuration names it, or it is
  /// its FAP's Eventor port.
  enum class Concern { sampled, egressSampled, postcardBound, eventor };

  /// Notes that a step gave `intf` a feature's value that concerns it, or took it away. Only a port counts: a port list
  /// moves no LAG, and a sub-interface moves with its port.
  void noteConcern(Concern concern, const std::string& intf, bool concerns) {
    const std::string_view prefix = "Ethernet";
    if (!intf.starts_with(prefix) || intf.find('.') != std::string::npos) {
      return;
    }
    const int number = std::stoi(intf.substr(prefix.size()));
    if (concerns) {
      concerned_[concern].insert(number);
    } else {
      concerned_[concern].erase(number);
    }
  }

  /// The services whose answers a feature's programming of a port waits for, besides the coprocessor, which carries
  /// what every feature writes: ingress sampling asks none; egress sampling asks recirculation ports; postcard asks
  /// TCAM entries and labels; and the Eventor port of a FAP that the accelerator serves asks an outlif, which the chip
  /// resource manager's table gives in the Jericho3 FPP mode.
  static std::vector<std::string> servicesOf(Concern concern) {
    switch (concern) {
      case Concern::sampled: return {};
      case Concern::egressSampled: return {"sim/recirc"};
      case Concern::postcardBound: return {"sim/tcamService", "sim/ipkgv"};
      case Concern::eventor: return {"sim/egressResource", "sim/resourceTable"};
    }
    return {};
  }

  static std::size_t homeFap(int port) { return static_cast<std::size_t>(port - 1) / portsPerFap; }

  /// The numbers of a FAP's own ports, in their order.
  static std::vector<int> ownNumbers(std::size_t fap) {
    std::vector<int> numbers;
    for (int port = 0; port < portsPerFap; ++port) {
      numbers.push_back(static_cast<int>(fap) * portsPerFap + 1 + port);
    }
    return numbers;
  }

  /// A port list of `fap`: its L3 flood port where it has one, then the ports numbered `numbers` in their order, those
  /// that follow one another as a range.
  std::string listOf(std::size_t fap, const std::vector<int>& numbers) const {
    std::vector<std::string> items;
    if (chip_[fap] != "Jericho") {
      items.push_back(fmt::format("L3Flood{}", fap + 1));
    }
    for (std::size_t begin = 0; begin < numbers.size();) {
      std::size_t end = begin + 1;
      while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) {
        ++end;
      }
      items.push_back(end - begin == 1 ? fmt::format("Ethernet{}", numbers[begin])
                                       : fmt::format("Ethernet{}-{}", numbers[begin], numbers[end - 1]));
      begin = end;
    }
    return fmt::format("{}", fmt::join(items, ","));
  }

  /// A port that a feature concerns moves, as the switch stands: one that a step sampled either way or bound to a
  /// postcard policy, or a FAP's Eventor port. It changes places with a neighbour on its FAP, so that it changes cores
  /// where the FAP has two, or is relisted on another FAP, one of another slot where there is one. The FAP that gains a
  /// relisted port lists it first or last, so that the agent sees the port move at once or go and come; an Eventor
  /// port that leaves goes first, and another of its FAP's ports, or none, takes its role in the same change. Something
  /// may stand in the way of the feature meanwhile (`troubleOf`): from the step before, or in the move's list of
  /// patches, before or after it. A service that went wrong is well again at the next step.
  ///
  /// Each feature is drawn as often as the Eventor ports, which every FAP of the newer families has: one whose
  /// configuration names no port that is there first gives a configured port of a FAP that is there its value, in a
  /// step of its own (`concernedAnew`), so that the port moves under what the feature programmed of it.
  std::string movedPortStep() {
    std::map<Concern, std::vector<int>> candidates;
    for (const Concern feature : {Concern::sampled, Concern::egressSampled, Concern::postcardBound}) {
      candidates[feature];
    }
    for (const auto& [concern, ports] : concerned_) {
      for (const int port : ports) {
        if (!away_[homeFap(port)]) {
          candidates[concern].push_back(port);
        }
      }
    }
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap] && eventor_[fap]) {
        candidates[Concern::eventor].push_back(*eventor_[fap]);
      }
    }
    // The draw has room above the features: there a postcard binding comes anew, and moves while its label is refused.
    const std::size_t drawn = below(2 * candidates.size());
    const Concern concern =
        std::next(candidates.begin(), static_cast<std::ptrdiff_t>(drawn % candidates.size()))->first;
    if (concern == Concern::postcardBound && drawn >= candidates.size()) {
      return postcardLabelStep();
    }
    std::vector<std::string> steps;
    if (candidates[concern].empty()) {
      const std::optional<std::pair<int, std::string>> anew = concernedAnew(concern);
      if (!anew) {
        return portListStep();
      }
      candidates[concern].push_back(anew->first);
      steps.push_back(anew->second);
    }
    const std::vector<int>& ports = candidates[concern];
    const int port = pick(ports);
    const std::size_t fap = homeFap(port);
    std::vector<std::size_t> others;
    std::vector<std::size_t> apart;
    for (std::size_t other = 0; other < kind_.chips.size(); ++other) {
      if (other != fap && !away_[other]) {
        others.push_back(other);
        if (slot_[other] != slot_[fap]) {
          apart.push_back(other);
        }
      }
    }
    // A sampled port's path follows the slot of its FAP: where all stand in one, another FAP may first move to the
    // other slot in place, in the step before the move.
    std::vector<std::string> before;
    if (concern == Concern::sampled && apart.empty() && !others.empty() && coin()) {
      const std::size_t other = pick(others);
      const std::string fields = replaced(other, chip_[other], slot_[other] == firstSlot ? otherSlot : firstSlot);
      if (!fields.empty()) {
        changed_[other] = true;
        apart.push_back(other);
        before.push_back(fmt::format("{{sim/switch: {{fap: {{{}: {{{}}}}}}}}}", fapName(other), fields));
      }
    }
    std::vector<std::string> move;
    std::vector<int> numbers = ownNumbers(fap);
    const auto at = std::ranges::find(numbers, port);
    std::size_t to = fap;
    // A port that may move between slots mostly does.
    if (!others.empty() && (apart.empty() ? coin() : below(4) != 0)) {
      // One port is relisted at a time.
      move = relistedBack(fap);
      const std::size_t holder = apart.empty() ? pick(others) : pick(apart);
      to = holder;
      numbers.erase(at);
      ports_[fap] = listOf(fap, numbers);
      std::string leaves = portsChange(fap);
      const bool wasEventor = eventor_[fap] == port;
      if (wasEventor) {
        const int first = static_cast<int>(fap) * portsPerFap + 1;
        std::vector<std::optional<int>> successors{std::nullopt};
        for (const int other : {first + portsPerFap - 1, first + portsPerFap - 2, first + configuredPortsPerFap - 1}) {
          if (other != port) {
            successors.push_back(other);
          }
        }
        eventor_[fap] = pick(successors);
        changed_[fap] = true;
        leaves = fmt::format("{{sim/switch: {{fap: {{{}: {{ports: \"{}\", eventor: {}}}}}}}}}", fapName(fap),
                             portList(fap), eventor_[fap] ? fmt::format("Ethernet{}", *eventor_[fap]) : "null");
      }
      ports_[holder] = fmt::format("{},Ethernet{}", portList(holder), port);
      const std::string gains = portsChange(holder);
      const bool gainsFirst = !wasEventor && coin();
      move.push_back(gainsFirst ? gains : leaves);
      move.push_back(gainsFirst ? leaves : gains);
      relisted_ = Relisted{fap, holder, port};
    } else {
      if (relisted_ && (relisted_->origin == fap || relisted_->holder == fap)) {
        move = relistedBack(fap);
      }
      std::iter_swap(at, at + 1 == numbers.end() ? at - 1 : at + 1);
      ports_[fap] = listOf(fap, numbers);
      move.push_back(portsChange(fap));
    }
    const std::optional<std::pair<std::string, std::string>> trouble = troubleOf(concern, fap, to);
    if (trouble && (trouble->second.empty() || coin())) {
      before.push_back(trouble->first);
    } else if (trouble) {
      move.insert(coin() ? move.end() : move.begin(), trouble->first);
    }
    // A step drawn as a member of a list of patches is one list.
    if (inList_) {
      move.insert(move.begin(), before.begin(), before.end());
      before.clear();
    }
    if (trouble && !trouble->second.empty()) {
      pending_.push_back(fmt::format("{{patch: {}}}", trouble->second));
    }
    if (inList_ && !steps.empty()) {
      // The port's new value is the list's first change.
      const std::optional<std::string> value = patchesOf(steps.front());
      move.insert(move.begin(), *value);
      steps.clear();
    }
    if (!before.empty()) {
      steps.push_back(fmt::format("{{patch: [{}]}}", fmt::join(before, ", ")));
      // The accelerator that comes to run gives its FAPs their profiles, and the ports their codes, within seconds:
      // the port moves under them.
      if (trouble && trouble->second.empty()) {
        steps.emplace_back("{wait: 3}");
      }
    }
    steps.push_back(fmt::format("{{patch: [{}]}}", fmt::join(move, ", ")));
    pending_.insert(pending_.begin(), steps.begin() + 1, steps.end());
    return steps.front();
  }

  /// A configured port of a FAP that is there, given the value of a feature that concerns it, as a step; with the
  /// port's number. None for the Eventor ports, which the FAPs name, or when no FAP is there.
  std::optional<std::pair<int, std::string>> concernedAnew(Concern concern) {
    std::vector<std::size_t> there;
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap]) {
        there.push_back(fap);
      }
    }
    if (concern == Concern::eventor || there.empty()) {
      return std::nullopt;
    }
    const int number = static_cast<int>(pick(there)) * portsPerFap + 1 + static_cast<int>(below(configuredPortsPerFap));
    const std::string intf = fmt::format("Ethernet{}", number);
    noteConcern(concern, intf, true);
    switch (concern) {
      case Concern::sampled:
        return std::pair(
            number, fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runIntf: {{{}: {}}}}}}}}}", intf, 1 + below(2)));
      case Concern::egressSampled:
        return std::pair(number,
                         fmt::format("{{patch: {{sflow/hwconfigdir/sflow: {{runEgressIntf: {{{}: true}}}}}}}}", intf));
      default:
        return std::pair(number,
                         fmt::format("{{patch: {{postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}}}}}",
                                     intf, pick(postcardPolicies)));
    }
  }

  /// What may stand in the way of a feature's programming of a port that moves from FAP `from` to FAP `to`, or decide
  /// it, as a change of a list of patches, and the change that makes it well again, if any; or nothing. A service that
  /// the feature asks, or the coprocessor, refuses, holds or is full or away. Or the accelerator comes to run, which is
  /// configuration and stays, from the step before, so that the port moves under what it programmed: for a sampled
  /// port, it leaves the slot of either FAP to software, so that the port changes paths as it moves between slots, or
  /// serves both while the FAP that gains the port has no Eventor port, so that the port comes to a FAP without the
  /// profile that its code selects; for an Eventor port, it serves both FAPs and samples a port of each, and its FAP's
  /// outlif is answered before the port leaves.
  std::optional<std::pair<std::string, std::string>> troubleOf(Concern concern, std::size_t from, std::size_t to) {
    static const std::string accelerator = "hardware/sflowAccel/runnability";
    std::vector<std::string> services = servicesOf(concern);
    // Between slots, what decides the path is the accelerator's.
    if (concern != Concern::sampled || slot_[from] == slot_[to]) {
      services.emplace_back("sim/coprocessor");
    }
    if (concern == Concern::sampled || concern == Concern::eventor) {
      services.push_back(accelerator);
    }
    const std::string service = pick(services);
    const std::size_t knob = below(4);
    if (knob == 3) {
      return std::nullopt;
    }
    if (service == accelerator && concern == Concern::eventor) {
      // An Eventor port carries the samples of its FAP's ports: the accelerator serves both FAPs' slots, and samples a
      // port of each, so that each FAP has a profile of its own that the move may take from it.
      std::set<int> sampled;
      for (const std::size_t fap : {from, to}) {
        sampled.insert(static_cast<int>(fap) * portsPerFap + 1 + static_cast<int>(below(configuredPortsPerFap)));
      }
      std::vector<std::string> runIntf;
      for (const int port : sampled) {
        noteConcern(Concern::sampled, fmt::format("Ethernet{}", port), true);
        runIntf.push_back(fmt::format("Ethernet{}: 2", port));
      }
      return std::pair(fmt::format("{{{}: {{runnable: true}}, hardware/sflowAccel/config: {{slotDisabled: null}}, "
                                   "sflow/hwconfigdir/sflow: {{enabled: true, runIntf: {{{}}}}}}}",
                                   accelerator, fmt::join(runIntf, ", ")),
                       "");
    }
    if (service == accelerator && knob == 2) {
      // The FAP that gains the port has no Eventor port, and so no profile for the port's code.
      std::string change =
          fmt::format("{{{}: {{runnable: true}}, hardware/sflowAccel/config: {{slotDisabled: null}}", accelerator);
      if (to != from && eventor_[to]) {
        eventor_[to].reset();
        changed_[to] = true;
        change += fmt::format(", sim/switch: {{fap: {{{}: {{eventor: null}}}}}}", fapName(to));
      }
      return std::pair(change + "}", "");
    }
    if (service == accelerator) {
      const bool first = (knob == 0 ? slot_[from] : slot_[to]) == firstSlot;
      return std::pair(fmt::format("{{{}: {{runnable: true}}, hardware/sflowAccel/config: {{slotDisabled: {{{}: true, "
                                   "{}: null}}}}}}",
                                   accelerator, first ? 1 : 2, first ? 2 : 1),
                       "");
    }
    // The knob that goes wrong, and the same knob well again.
    static const std::vector<std::pair<std::string, std::string>> serviceKnobs{
        {"fail: true", "fail: false"}, {"hold: true", "hold: false"}, {"capacity: 0", "capacity: null"}};
    static const std::vector<std::pair<std::string, std::string>> coprocessorKnobs{
        {"attached: false", "attached: true"}, {"hold: true", "hold: false"}, {"attached: false", "attached: true"}};
    const auto& [wrong, well] = (service == "sim/coprocessor" ? coprocessorKnobs : serviceKnobs)[knob];
    return std::pair(fmt::format("{{{}: {{{}}}}}", service, wrong), fmt::format("{{{}: {{{}}}}}", service, well));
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

  /// A FAP that is there changes in place, in one edit of `sim/switch`: its chip, another revision of its family or a
  /// chip of the other family; its slot; its core clock, which mirror-on-drop's timers follow; or its Eventor port,
  /// another of its ports (one that configuration names among them) or none. The ending brings such a FAP back whole,
  /// as one that came back changed. Or the supervisor's role changes: at run time, which the agent ignores once its
  /// operations run, or to standby in a restart's patch, so that the agent waits for the active role, which a later
  /// step or the healing gives back.
  std::string switchStep() {
    const std::size_t fap = below(kind_.chips.size());
    const std::size_t change = below(10);
    if (change == 8) {
      return fmt::format("{{patch: {{sim/switch: {{role: {}}}}}}}", coin() ? 3 : 5);
    }
    if (change == 9) {
      return "{restart: {sim/switch: {role: 3}}}";
    }
    if (away_[fap]) {
      return "{wait: 0}";
    }
    changed_[fap] = true;
    const bool jericho = chip_[fap] == "Jericho";
    const int first = static_cast<int>(fap) * portsPerFap + 1;
    std::string fields;
    if (change <= 2 && !jericho) {
      const bool ownFamily = std::ranges::find(jericho2Chips, chip_[fap]) != jericho2Chips.end();
      // Its own chip again replaces nothing. Two draws of three give it the other family: what the agent wrote for the
      // FAPs that it stops managing then stays on their chips, and a start of that switch leaves them otherwise.
      std::vector<std::string> chips = (change < 1) == ownFamily ? jericho2Chips : jericho3Chips;
      std::erase(chips, chip_[fap]);
      fields = replaced(fap, pick(chips), slot_[fap]);
    } else if (change == 3) {
      fields = replaced(fap, chip_[fap], slot_[fap] == firstSlot ? otherSlot : firstSlot);
    } else if (change >= 5 && !jericho) {
      eventor_[fap] = pick(std::vector<std::optional<int>>{first + portsPerFap - 1, first + portsPerFap - 2,
                                                           first + configuredPortsPerFap - 1, std::nullopt});
      fields = fmt::format("eventor: {}", eventor_[fap] ? fmt::format("Ethernet{}", *eventor_[fap]) : "null");
    }
    if (fields.empty()) {
      fields = fmt::format("clockKhz: {}", pick(std::vector<int>{1000000, 1200000, 800000}));
    }
    return fmt::format("{{patch: {{sim/switch: {{fap: {{{}: {{{}}}}}}}}}}}", fapName(fap), fields);
  }

  /// What replaces `fap` in place by `chip` in `slot`: the FAP goes and comes again at once, with the lowest FAP id
  /// that none holds. None where that id would lie apart from the slot's other FAPs.
  std::string replaced(std::size_t fap, const std::string& chip, const std::string& slot) {
    const std::optional<std::size_t> id = id_[fap];
    const std::string oldSlot = slot_[fap];
    id_[fap].reset();
    id_[fap] = lowestFreeId();
    slot_[fap] = slot;
    if (!slotsHoldNeighbouringIds()) {
      id_[fap] = id;
      slot_[fap] = oldSlot;
      return "";
    }
    const bool chipChanges = chip != chip_[fap];
    chip_[fap] = chip;
    return chipChanges ? fmt::format("chip: {}", chip) : fmt::format("slot: {}", slot);
  }

  /// The coprocessor holds the messages in the rings, or is detached, so that the agent keeps its batches; or the next
  /// command fails in an error state that nothing expects, and the command ring runs it again. Not drawn: the states
  /// that a port's MAC write is expected to fail in (112, 118, 213), after which the write is lost on purpose, and that
  /// of a message for no FAP (1), which is made for a chip that has left.
  std::string coprocessorStep() {
    if (below(4) == 0) {
      return fmt::format("{{patch: {{sim/coprocessor: {{failNext: {}}}}}}}", pick(std::vector<int>{2, 3, 117}));
    }
    const bool detach = coin();
    return fmt::format("{{patch: {{sim/coprocessor: {{{}: {}}}}}}}", detach ? "attached" : "hold", coin());
  }

  /// The TCAM profile: the GRE termination database's, and the tap-port database's key size, outlif action and the
  /// in-LIF features of every slice. Each change takes the banks of its database back.
  std::string tcamProfileStep() {
    switch (below(5)) {
      case 0: return fmt::format("{{patch: {{sim/tcamService: {{keySize: {}}}}}}}", coin() ? 320 : 160);
      case 1: return fmt::format("{{patch: {{sim/tcamService: {{outlifAction: {}}}}}}}", coin());
      case 2:
        return fmt::format("{{patch: {{sim/tcamService: {{inLifFeature: {}}}}}}}",
                           pick(std::vector<std::string>{"[34, 35]", "[34]", "[35]", "[]"}));
      default:
        return fmt::format("{{patch: {{sim/tcamService: {{greDatabase: {}}}}}}}",
                           pick(std::vector<std::string>{"full", "full", "noMvGre", "absent"}));
    }
  }

  /// The in-LIF feature service's answers, which no peer gives: programmed or failed, for a key that the agent
  /// requests or another, or none. The agent only traces them.
  std::string inLifAnswerStep() {
    return fmt::format("{{patch: {{hardware/duve/tunnel/intfLifFeature/status: {{response: {{\"{},{},{}\": {}}}}}}}}}",
                       below(3) == 0 ? port() : subInterface(), below(2), pick(std::vector<int>{34, 35}),
                       below(4) == 0 ? "null" : fmt::format("{{policyId: {}, status: {}}}", below(3), 1 + below(2)));
  }

  /// The toggles that the agent reads (all on unless set), and the environment variables that change what it
  /// programs. Both are read at a start, so each is set in a restart's patch: one set at run time means nothing until
  /// the next start, which a user who sets one makes. They stay through the ending, whose fresh switch is given them.
  /// Not set: `AGENT_PROCESS_NAME`, read once when the library loads, and `ZEPHLOGDIR`, which names the trace file only
  /// and would have it written where it points.
  static inline const std::vector<std::string> toggles{
      "J2FilteredTxMirroringToGRE", "Jericho3FppSflowAccel",         "J3AiBringup",
      "DuveMivoBlockParity",        "J2TapAggMvGreDecode",           "TapAggNexthopGroupDF",
      "J2SflowAccelEgressSubIntf",  "J2PostcardVxlanEncap",          "J2PostcardSflow",
      "J2PostcardTcpSynAck",        "SflowIndependentAddressConfig", "SftFilteredSampling"};
  static inline const std::vector<std::string> environment{"SFLOW_INTF_COUNTER_EXHAUSTION", "SIMULATION_VMID"};

  std::string processStep() {
    if (below(4) == 0) {
      return fmt::format("{{restart: {{sim/process: {{env: {{{}: {}}}}}}}}}", pick(environment),
                         coin() ? "\"1\"" : "null");
    }
    // The draw of the toggle has room above the toggles, which turns off the parity handlers more often: outside mode
    // Jericho, only then does the agent heed the interrupts of the rewrites.
    const std::size_t toggle = below(2 * toggles.size());
    return fmt::format("{{restart: {{sim/process: {{toggle: {{{}: {}}}}}}}}}",
                       toggle < toggles.size() ? toggles[toggle] : "DuveMivoBlockParity",
                       pick(std::vector<std::string>{"false", "false", "true", "null"}));
  }

  /// The changes of a step that patches, as members of a list of patches; none for another step.
  static std::optional<std::string> patchesOf(const std::string& step) {
    const std::string_view head = "{patch: ";
    if (!step.starts_with(head)) {
      return std::nullopt;
    }
    std::string body = step.substr(head.size(), step.size() - head.size() - 1);
    return body.starts_with("[") ? body.substr(1, body.size() - 2) : body;
  }

  /// Two changes in one list of patches, applied without settling between them: a port list, a peer's knob or the
  /// coprocessor's, before or after a change of any kind that patches. They stand in the order in which they were
  /// drawn, which is the order in which the sequence's bookkeeping took them.
  std::string pairedStep() {
    if (inList_) {
      return "{wait: 0}";
    }
    static const std::vector<StepMaker> partners{&SequenceMaker::portListStep, &SequenceMaker::peerStep,
                                                 &SequenceMaker::coprocessorStep};
    inList_ = true;
    const StepMaker partner = pick(partners);
    const bool partnerFirst = coin();
    std::vector<std::string> changes;
    for (const bool partnerNow : {partnerFirst, !partnerFirst}) {
      std::optional<std::string> patches;
      // A step that does not patch (a restart, a wait) changes nothing that the sequence keeps: draw again.
      for (int tries = 0; !patches && tries < 4; ++tries) {
        patches = patchesOf(partnerNow ? (this->*partner)() : next());
      }
      if (patches) {
        changes.push_back(*patches);
      }
    }
    inList_ = false;
    return changes.empty() ? "{wait: 0}" : fmt::format("{{patch: [{}]}}", fmt::join(changes, ", "));
  }

  std::string peerStep() {
    const std::string peer = pick(peers);
    switch (below(6)) {
      case 5:
        // The chip driver's device cannot be opened, or refuses every request.
        return fmt::format("{{patch: {{sim/fabric: {{{}: {}}}}}}}", coin() ? "failOpen" : "failIoctl", coin());
      case 4: return tcamProfileStep();
      case 0: return fmt::format("{{patch: {{{}: {{hold: {}}}}}}}", peer, coin());
      case 1: return fmt::format("{{patch: {{{}: {{fail: {}}}}}}}", peer, coin());
      case 2:
        return fmt::format("{{patch: {{{}: {{capacity: {}}}}}}}", peer, coin() ? std::to_string(below(3)) : "null");
      default: return coprocessorStep();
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

  /// The classes and actions of the TAP policies after the start, of either kind: a class's identity tag, VLAN strip,
  /// header removal and MAC rewrite, its action sets (one of which rewrites the identity tag of its copies), a second
  /// class `D` with the groups that name it, a class that goes, and the policy's kind, which mode Jericho reads
  /// nowhere else: a class's settings reach its group whatever it is.
  std::string tapPolicyStep() {
    const bool trafficPolicy = coin();
    const std::string path = trafficPolicy ? "trafficPolicies/input/cli" : "tapagg/pmapconfig";
    const std::string policy = trafficPolicy ? "T" : "P";
    const std::string className = below(3) == 0 ? "D" : "C";
    const auto inClass = [&](const std::string& change) {
      return fmt::format("{{patch: {{{}: {{pmapType: {{pmap: {{{}: {{currCfg: {{classAction: {{{}: {}}}}}}}}}}}}}}}}}",
                         path, policy, className, change);
    };
    const auto action = [&](int type, const std::string& kind, const std::string& value) {
      return inClass(fmt::format("{{seq: {}, policyAction: {{{}: {}}}}}", className == "C" ? 10 : 20, type,
                                 below(4) == 0 ? "null" : fmt::format("{{_type: PolicyMap::{}, {}}}", kind, value)));
    };
    switch (below(8)) {
      case 0:
        return action(10, "SetIdentityTag", fmt::format("identityTag: {{outer: {}}}", pick(std::vector<int>{5, 7})));
      case 1:
        return action(11, "StripHeaderBytes",
                      fmt::format("stripHeaderInfo: {{headerKind: 1, mode: {}}}", 1 + below(3)));
      case 2:
        return action(
            25, "SetHeaderRemove",
            fmt::format("headerRemove: {{size: {}, preserveEth: {}}}", pick(std::vector<int>{14, 20}), coin()));
      case 3:
        return action(33, "SetMacAddress",
                      fmt::format("macAddress: {{dst: \"00:00:00:00:00:{}\", src: \"00:00:00:00:00:0b\"}}",
                                  pick(std::vector<std::string>{"0a", "0c"})));
      case 4:
        return action(26, "ActionSet",
                      fmt::format("namedActionSet: {}",
                                  pick(std::vector<std::string>{"{x: {}, y: null}", "{x: {}, y: {}}",
                                                                "{x: {identityTagAction: {identityTag: {outer: 9}}}}",
                                                                "{x: {identityTagAction: null}, y: null}"})));
      case 5:
        // The class goes, or the whole policy, which its bindings and groups go on naming.
        return coin() ? inClass("null")
                      : fmt::format("{{patch: {{{}: {{pmapType: {{pmap: {{{}: null}}}}}}}}}}", path, policy);
      case 6:
        // Unknown, a policy map's or a traffic policy's.
        return fmt::format("{{patch: {{{}: {{pmapType: {{pmap: {{{}: {{kind: {}}}}}}}}}}}}}", path, policy,
                           pick(std::vector<int>{0, 2, 3}));
      default: {
        const std::string group = fmt::format("{}%{}%{}", trafficPolicy ? "grivrel" : "grpmap", policy, className);
        const std::string actionSet =
            fmt::format("{}%{}%{}%{}", trafficPolicy ? "grasetTP" : "graset", policy, className, coin() ? "x" : "y");
        return fmt::format(
            "{{patch: {{tapagg/pmapgroupconfig: {{entityPtr: {{{}: {{tapAggInternalGroupMap: {{{}: {}, {}: "
            "{}}}}}}}}}}}}}",
            trafficPolicy ? "DuveIvrel" : "DuveAcl", group, coin() ? fmt::format("{{tapGroup: {}}}", groups()) : "null",
            actionSet, coin() ? fmt::format("{{tapRawIntf: [{}]}}", port()) : "null");
      }
    }
  }

  /// A Jericho2 or Jericho3 FAP's L3 flood port, through which accelerated sFlow reaches its collectors, moves or goes,
  /// and the FAP's own ports are listed around it: it changes places with the first of them, so that it stands on core
  /// 1 where the FAP has two, which the accelerator does not take; it is listed last, so that every port moves down one
  /// FAP port; it goes, with the same move; or it stands first again. It is never listed on another FAP: its name
  /// numbers the FAP whose flood port it is.
  std::string floodPortStep() {
    const std::size_t fap = below(kind_.chips.size());
    const std::size_t change = below(4);
    if (away_[fap] || chip_[fap] == "Jericho") {
      return "{wait: 0}";
    }
    // A relisted port goes back before either FAP's list changes again.
    std::vector<std::string> changes = relisted_ && (relisted_->origin == fap || relisted_->holder == fap)
                                           ? relistedBack(fap)
                                           : std::vector<std::string>{};
    const int first = static_cast<int>(fap) * portsPerFap + 1;
    const int last = first + portsPerFap - 1;
    const std::string flood = fmt::format("L3Flood{}", fap + 1);
    switch (change) {
      case 0: ports_[fap] = fmt::format("Ethernet{},{},Ethernet{}-{}", first, flood, first + 1, last); break;
      case 1: ports_[fap] = fmt::format("Ethernet{}-{},{}", first, last, flood); break;
      case 2: ports_[fap] = fmt::format("Ethernet{}-{}", first, last); break;
      default: ports_[fap].reset();
    }
    changes.push_back(portsChange(fap));
    return fmt::format("{{patch: [{}]}}", fmt::join(changes, ", "));
  }

  /// Which ports the recirculation service grants first to a request, as another switch granted them: a port above the
  /// lowest free one of its FAP and core, for a mirror session, an egress-sampled FAP and core, or a tap port of mode
  /// Jericho; or the request's pin taken away. A request takes a pin only when it is made.
  std::string recircGrantStep() {
    const std::size_t fap = below(kind_.chips.size());
    const std::size_t core = below(2);
    std::string request;
    switch (below(3)) {
      case 0: request = "mirroring/" + mirrorSession(); break;
      case 1: request = fmt::format("egressSflow/EgressSflow{}/{}", id_[fap].value_or(fap), core); break;
      default: request = "tap-aggregation/" + portOrLag();
    }
    const std::string ports = below(4) == 0 ? "null"
                                            : fmt::format("[{{fapId: {}, fapPortId: {}, core: {}}}]",
                                                          id_[fap].value_or(fap), 201 + 8 * core + 1 + below(3), core);
    return fmt::format("{{patch: {{sim/recirc: {{granted: {{\"{}\": {}}}}}}}}}", request, ports);
  }

  /// A restart whose patch changes a FAP's port list as a port-list step does, together with another change: a FAP
  /// that is there becomes another chip of its family or the other, a FAP of those that come and go leaves, or a
  /// source of a feature goes or comes, a tap port, a session's source port, a sampled port or a postcard binding. None
  /// as a member of a list of patches, which takes no restart: what the step keeps of the switch would not happen.
  std::string restartPortListStep() {
    if (inList_) {
      return "{wait: 0}";
    }
    inList_ = true;
    portListStep();
    inList_ = false;
    std::map<std::string, std::string> byFap;
    for (std::size_t fap = 0; fap < kind_.chips.size(); ++fap) {
      if (!away_[fap]) {
        byFap[fapName(fap)] = fmt::format("{{ports: \"{}\"}}", portList(fap));
      }
    }
    std::string other;
    const std::size_t fap = below(kind_.chips.size());
    switch (below(3)) {
      case 0:
        if (!away_[fap] && chip_[fap] != "Jericho") {
          const bool ownFamily = std::ranges::find(jericho2Chips, chip_[fap]) != jericho2Chips.end();
          std::vector<std::string> chips = coin() == ownFamily ? jericho2Chips : jericho3Chips;
          std::erase(chips, chip_[fap]);
          if (const std::string fields = replaced(fap, pick(chips), slot_[fap]); !fields.empty()) {
            changed_[fap] = true;
            byFap[fapName(fap)] = fmt::format("{{ports: \"{}\", {}}}", portList(fap), fields);
          }
        }
        break;
      case 1: {
        // One that holds a relisted port, or gave it up, stays: the port list's change is the step's.
        const bool relisted = relisted_ && (relisted_->origin == fap || relisted_->holder == fap);
        if (fap >= kind_.firstLeaving && !away_[fap] && !relisted && std::ranges::count(away_, false) > 1) {
          away_[fap] = true;
          id_[fap].reset();
          eventor_[fap].reset();
          byFap[fapName(fap)] = "null";
        }
        break;
      }
      default: {
        // The draw has room above the three sources that go, for those that come: a tap port of a group, a session's
        // source, a sampled port or a port bound to a postcard policy, which the start finds beside the new list.
        const std::size_t source = below(6);
        switch (source) {
          case 0:
          case 3:
            other = fmt::format(", tapagg/hwconfig: {{tapPort: {{{}: {}}}}}", portOrLag(),
                                source < 3 ? "null" : fmt::format("{{tapGroup: {}}}", groups()));
            break;
          case 1:
          case 4:
            other = fmt::format(", mirroring/config: {{session: {{{}: {{srcIntf: {{{}: {}}}}}}}}}", mirrorSession(),
                                portOrLag(), source < 3 ? "null" : fmt::format("{{direction: {}}}", below(3)));
            break;
          case 2: {
            const std::string intf = portOrLag();
            noteConcern(Concern::sampled, intf, false);
            other = fmt::format(", sflow/hwconfigdir/sflow: {{runIntf: {{{}: null}}}}", intf);
            break;
          }
          default: {
            const std::string intf = port();
            if (coin()) {
              noteConcern(Concern::sampled, intf, true);
              other = fmt::format(", sflow/hwconfigdir/sflow: {{runIntf: {{{}: {}}}}}", intf, 1 + below(2));
            } else {
              noteConcern(Concern::postcardBound, intf, true);
              other = fmt::format(", postcardtelemetry/samplePolicies/intf/input: {{intf: {{{}: {}}}}}", intf,
                                  pick(postcardPolicies));
            }
          }
        }
      }
    }
    std::vector<std::string> faps;
    for (const auto& [name, fields] : byFap) {
      faps.push_back(name + ": " + fields);
    }
    return fmt::format("{{restart: {{sim/switch: {{fap: {{{}}}}}{}}}}}", fmt::join(faps, ", "), other);
  }

  /// Each kind of step with its weight. A new feature's steps are one more row.
  ///
  /// The features' inputs that no step changes, and why:
  /// - what the platform can do, fixed for the life of a switch: `mirroring/hwcapability`, `tapagg/hwstatus`,
  ///   `sflow/hwstatus/duve`, `hardware/sflowAccel/capabilities`, `bridging/hwcapabilities`, and postcard's
  ///   `vxlanMarkerModeSupported`, which the initial state sets;
  /// - the queue of mirror-on-drop's copies, the CPU-side system port 54 of `hardware/duve/tm/mapping`, which the
  ///   switch publishes only for the ports that it lists: the steps change mirror-on-drop's switch, shaper and
  ///   trackers, which program all but the copies' action, and tests/scenarios/mirror-on-drop/ give the queue;
  /// - the postcard agent's routing and BGP inputs (`routing/vrf/routingInfo/status`, `routing6/...`,
  ///   `routing/bgp/export/trafficPolicy`), which the agent mounts and reads nothing of.
  using StepMaker = std::string (SequenceMaker::*)();
  static const std::vector<std::pair<StepMaker, std::size_t>>& stepKinds() {
    static const std::vector<std::pair<StepMaker, std::size_t>> kinds{
        {&SequenceMaker::configStep, 14},
        {&SequenceMaker::mirrorStep, 7},
        {&SequenceMaker::tunnelStep, 12},
        {&SequenceMaker::mvGreOrCounterStep, 4},
        {&SequenceMaker::sflowStep, 7},
        {&SequenceMaker::sflowAccelStep, 5},
        {&SequenceMaker::postcardStep, 6},
        {&SequenceMaker::lagStep, 8},
        {&SequenceMaker::fapStep, 10},  // often enough that a FAP leaves and another comes under its id
        {&SequenceMaker::peerStep, 8},
        {&SequenceMaker::interruptStep, 2},
        {&SequenceMaker::modeStep, 4},
        {&SequenceMaker::restartStep, 4},
        {&SequenceMaker::waitStep, 1},
        {&SequenceMaker::greMirrorStep, 1},  // the second of the waits' weight, so that the other steps' draws stay
        {&SequenceMaker::portListStep, 4},
        {&SequenceMaker::switchStep, 4},
        {&SequenceMaker::coprocessorStep, 2},
        {&SequenceMaker::inLifAnswerStep, 1},
        {&SequenceMaker::pairedStep, 4},
        {&SequenceMaker::mirrorSessionSettingsStep, 3},
        {&SequenceMaker::mirrorGlobalsStep, 1},
        {&SequenceMaker::mirrorOnDropStep, 2},
        {&SequenceMaker::sflowTrackerStep, 3},
        {&SequenceMaker::postcardMatchStep, 3},
        {&SequenceMaker::lagNumberStep, 1},
        {&SequenceMaker::tapGlobalsStep, 2},
        {&SequenceMaker::tapTimestampStep, 1},
        {&SequenceMaker::processStep, 1},
        {&SequenceMaker::mirrorAclStep, 2},
        {&SequenceMaker::movedPortStep, 5},
        {&SequenceMaker::nexthopStep, 2},
        {&SequenceMaker::sflowAccelReportStep, 2},
        {&SequenceMaker::nexthopTypeStep, 2},
        {&SequenceMaker::sflowAccelPathStep, 3},
        {&SequenceMaker::tapPolicyStep, 3},
        {&SequenceMaker::floodPortStep, 4},
        {&SequenceMaker::recircGrantStep, 2},
        {&SequenceMaker::restartPortListStep, 2},
        {&SequenceMaker::portFlapStep, 2},
        {&SequenceMaker::thresholdStep, 2},
        {&SequenceMaker::datagramSenderStep, 3},
        {&SequenceMaker::postcardLabelStep, 1},
        {&SequenceMaker::postcardSlotStep, 1},
        {&SequenceMaker::mirrorHeaderRemovalStep, 1},
        {&SequenceMaker::nexthopGroupsDownStep, 1},
    };
    return kinds;
  }

  /// A FAP's first port leaves while the coprocessor holds the commands or is away, and mostly the agent restarts
  /// then, the coprocessor perhaps detached once the new agent has programmed the FAP; the port comes back and leaves
  /// again, once or twice, and the coprocessor comes back. What run time writes for the places that the port leaves
  /// waits for the coprocessor, and a restart drops what waited: a place that the port left before it keeps what the
  /// agent before wrote there, and once the port has visited it again, it is the new agent's to clear.
  std::string portFlapStep() {
    const std::size_t fap = below(kind_.chips.size());
    const bool detach = coin();
    const bool restarts = below(4) != 0;
    const bool detachedAfterRestart = coin();
    const std::size_t returns = 1 + below(2);
    if (away_[fap] || inList_) {
      return "{wait: 0}";
    }
    const int first = static_cast<int>(fap) * portsPerFap + 1;
    const std::string flood = chip_[fap] == "Jericho" ? "" : fmt::format("L3Flood{},", fap + 1);
    const std::string firstGone = fmt::format("{}Ethernet{}-{}", flood, first + 1, first + portsPerFap - 1);
    std::vector<std::string> steps{
        fmt::format("{{patch: {{sim/coprocessor: {{{}}}}}}}", detach ? "attached: false" : "hold: true")};
    std::vector<std::string> changes = relistedBack(fap);
    const auto list = [&](bool gone) {
      if (gone) {
        ports_[fap] = firstGone;
      } else {
        ports_[fap].reset();
      }
      changes.push_back(portsChange(fap));
      steps.push_back(fmt::format("{{patch: [{}]}}", fmt::join(changes, ", ")));
      changes.clear();
    };
    list(true);
    if (restarts) {
      steps.emplace_back("{restart: {}}");
      if (detachedAfterRestart) {
        steps.emplace_back("{patch: {sim/coprocessor: {attached: false}}}");
      }
    }
    for (std::size_t again = 0; again < returns; ++again) {
      list(false);
      list(true);
    }
    steps.emplace_back("{patch: {sim/coprocessor: {hold: false, attached: true}}}");
    pending_.insert(pending_.end(), steps.begin() + 1, steps.end());
    return steps.front();
  }

  /// TAP's timestamps: whether the ports stamp them, and a keyframe profile, with its VLAN, that carries them out of
  /// a tool port in the place of the identity tags.
  std::string tapTimestampStep() {
    switch (below(3)) {
      case 0: return fmt::format("{{patch: {{interface/status/timestamping: {{timestampingEnabled: {}}}}}}}", coin());
      case 1:
        return fmt::format("{{patch: {{timestamp/keyframe/cliconfig: {{keyframeProfile: {{kf: {}}}}}}}}}",
                           coin() ? "null" : fmt::format("{{vlanId: {}}}", pick(std::vector<int>{5, 100})));
      default: {
        const std::string tool = port();
        return coin() ? fmt::format(
                            "{{patch: {{timestamp/keyframe/status: {{profileIntfs: {{kf: {{destinationIntf: "
                            "[{0}]}}}}, intfProfile: {{{0}: kf}}}}}}}}",
                            tool)
                      : "{patch: {timestamp/keyframe/status: {profileIntfs: null, intfProfile: null}}}";
      }
    }
  }

  /// TAP's mode: none, exclusive, or mixed, with other features in the TCAM.
  std::string modeStep() {
    return fmt::format("{{patch: {{tapagg/cliconfig: {{mode: {}}}}}}}", pick(std::vector<int>{0, 1, 1, 2}));
  }

  /// What TAP does to every tapped frame: its check sequence, unless the platform's mode applies; the truncation
  /// where a port sets none; and the GRE protocol of the copies. And the TCAM profiles that TAP asks for: the system's
  /// in mode exclusive, and in mode mixed a slot's, whose entry alone has TAP run there (empty for the system's).
  std::string tapGlobalsStep() {
    switch (below(5)) {
      case 3:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{tcamProfile: {}}}}}}}",
                           pick(std::vector<std::string>{"\"\"", "tap-custom"}));
      case 4:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{sliceProfileConfig: {{{}: {}}}}}}}}}",
                           coin() ? firstSlot : otherSlot,
                           pick(std::vector<std::string>{"null", "\"\"", "tap-custom"}));
      case 0:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{{}: {}}}}}}}", coin() ? "fcsErrorMode" : "fcsMode",
                           below(5));
      case 1:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{truncationSize: {}}}}}}}",
                           pick(std::vector<int>{0, 0, 200}));
      default:
        return fmt::format("{{patch: {{tapagg/cliconfig: {{greProtocol: {}}}}}}}",
                           pick(std::vector<std::string>{"0x6558", "0x88BE"}));
    }
  }
  /// A short wait, one as long as a restart settles, in which every retry, timer and programming that a restart
  /// leaves to come runs out: what the agent left to a later event must then have come; or one past the agent's
  /// longest time-out, which decides an event that waits on an answer that never comes.
  std::string waitStep() {
    const std::size_t draw = below(12 * 3);
    return fmt::format("{{wait: {}}}", draw < 12 ? Qel::Seconds(draw) : draw < 24 ? restartSettle : longestTimeOut);
  }

  std::string next() {
    static const std::size_t totalWeight = [] {
      std::size_t total = 0;
      for (const auto& [maker, weight] : stepKinds()) {
        total += weight;
      }
      return total;
    }();
    std::size_t roll = below(totalWeight);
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
  std::mt19937 faultRandom_;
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
  /// A port relisted from one FAP on another, while it is.
  struct Relisted {
    std::size_t origin;
    std::size_t holder;
    int port;
  };
  std::optional<Relisted> relisted_;
  /// The Eventor port of each FAP that is there, if it has one, by its number.
  std::vector<std::optional<int>> eventor_;
  /// The ports that each feature's steps last named with a value that concerns them, by their number.
  std::map<Concern, std::set<int>> concerned_;
  /// Steps that a step of several parts left to come next, in their order.
  std::deque<std::string> pending_;
  /// Whether the step at hand is drawn as a member of a list of patches, which is neither a restart nor a list of its
  /// own.
  bool inList_ = false;
  /// The last time at which the command line asked for the tunnels' counts.
  int counterRequestTime_ = 1000;
};

}  // namespace

std::optional<U64> rxProfilePort(Hardware::ChipType chipType, U64 entry) {
  constexpr U64 vlanIndexes = 8;
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("IhpLlMirrorProfile");
  const U64 ports = table ? table->create(chipType)->entries() / vlanIndexes : 0;
  return ports ? std::optional<U64>(entry % ports) : std::nullopt;
}

std::vector<U64> rxProfileEntries(Hardware::ChipType chipType, U64 port) {
  constexpr U64 vlanIndexes = 8;
  const AsicUtils::AccessorClass* table = AsicUtils::Catalogue::find("IhpLlMirrorProfile");
  const U64 ports = table ? table->create(chipType)->entries() / vlanIndexes : 0;
  std::vector<U64> entries;
  for (U64 index = 0; ports && port < ports && index < vlanIndexes; ++index) {
    entries.push_back(index * ports + port);
  }
  return entries;
}

namespace {

constexpr std::string_view chipFaultPrefix = "chip fault ";

/// The interrupt of the rewrite of each block that has one of the agent's.
std::optional<int> rewriteInterrupt(int block) {
  const std::map<int, int> interrupts{{137, 81279}, {145, 80978}, {238, 81136}, {239, 80711}, {253, 80636},
                                      {254, 80636}, {338, 30744}, {384, 81689}, {385, 81689}, {386, 81691}};
  const auto interrupt = interrupts.find(block);
  return interrupt == interrupts.end() ? std::nullopt : std::optional(interrupt->second);
}

}  // namespace

std::string chipFaultStep(const ChipFault& fault) {
  return fmt::format("{}{} {} {}", chipFaultPrefix, fault.fap, fault.block, fault.draw);
}

std::optional<ChipFault> chipFaultOf(const std::string& step) {
  if (!step.starts_with(chipFaultPrefix)) {
    return std::nullopt;
  }
  ChipFault fault;
  char fap[32] = {};
  if (std::sscanf(step.c_str() + chipFaultPrefix.size(), "%31s %d %" SCNu32, fap, &fault.block, &fault.draw) != 3) {
    return std::nullopt;
  }
  fault.fap = fap;
  return fault;
}

std::string chipFaultReport(const ChipFault& fault) {
  const std::optional<int> interrupt = rewriteInterrupt(fault.block);
  return fmt::format("{{sim/interrupt: {{raise: [{{fap: {0}, block: {1}}}{2}]}}}}", fault.fap, fault.block,
                     interrupt ? fmt::format(", {{fap: {}, id: {}}}", fault.fap, *interrupt) : "");
}

const std::vector<SwitchKind> switchKinds{
    {"Jericho", {"Jericho", "Jericho"}, 1, {"BCM88690_B0", "BCM88870_A0"}},
    {"Jericho2", {"BCM88690_B0", "BCM88800_A0", "BCM88690_B0"}, 1, {"BCM88860_A0", "Jericho"}},
    {"Jericho3", {"BCM88860_A0", "BCM88870_A0"}, 1, {"BCM88690_B0", "Jericho"}},
    {"JerichoWithJericho2", {"Jericho", "BCM88690_B0", "BCM88690_B0"}, 2, {"BCM88870_A0"}},
    {"Jericho2WithJericho3", {"BCM88690_B0", "BCM88860_A0", "BCM88480_A0", "BCM88870_A0"}, 2, {"Jericho"}},
};

std::string fapName(std::size_t fap) { return "Fap" + std::to_string(fap); }

std::string fapsYaml(const SwitchKind& kind) {
  std::string yaml = "[";
  for (std::size_t fap = 0; fap < kind.chips.size(); ++fap) {
    yaml += (fap ? ", " : "") + fmt::format("{{name: {}, {}}}", fapName(fap), fapFields(kind, fap));
  }
  return yaml + "]";
}

/// What every sequence starts from: policies that bindings can name, TAP's and postcard's of each family, the TAP
/// mode, the slots, VRF VLANs and datagram threshold of accelerated sFlow, and postcard's VXLAN marker mode, which the
/// switch supports or not for the whole run. Software sFlow runs, the default VRF sends its datagrams to a collector,
/// and the postcard agent runs, so that a step that samples a port, binds it or lets the accelerator run finds the rest
/// of its feature there.
const std::string initialState = R"({
  tapagg/cliconfig: {mode: 1},
  postcardtelemetry/hwCapability: {vxlanMarkerModeSupported: true},
  hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [0, 1, 2, 3, 4]},
  hardware/sflowAccel/config: {datagramTransmissionThreshold: 7, datagramTransmissionThresholdType: 1},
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
    26: {_type: PolicyMap::ActionSet, namedActionSet: {x: {}}}}}}}}}}},
  sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000},
  sflow/status: {sflowVrfStatus: {default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1,
    collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}}}},
  postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir},
  postcardtelemetry/samplePolicies/input/cli: {cmapType: {cmap: {tcp: {ipProtocol: 6}, any: {}}}, pmapType: {pmap: {
    p4: {aclType: 0, currCfg: {classAction: {tcp: {seq: 10, policyAction: {40: {_type: PolicyMap::Sample}}}}}},
    p6: {aclType: 1, currCfg: {classAction: {tcp: {seq: 10, policyAction: {40: {_type: PolicyMap::Sample}}}}}}}}}
})";

std::optional<std::string> settledRestartPatch(const std::string& step) {
  if (step == settledRestart) {
    return "{}";
  }
  const std::string with = settledRestartWith("");
  if (step.starts_with(with)) {
    return step.substr(with.size());
  }
  return std::nullopt;
}

/// The parts of the settled restart, as scenario steps: the peers heal and the agent settles; it restarts and settles
/// again; then every block of every FAP reports a parity error, and the agent settles once more. Before the restart
/// the agent settles past its longest time-out, that of a postcard policy's programming (300 s from its first
/// install): an event that waits on an answer that never comes (an entry request on a FAP that left) is decided by it,
/// and until then run time holds what the event may still undo.
std::vector<std::string> settledRestartSteps(const SwitchKind& kind, const std::string& restartPatch) {
  return {healing(false),
          fmt::format("{{wait: {}}}", longestTimeOut),
          fmt::format("{{restart: {}}}", restartPatch),
          fmt::format("{{wait: {}}}", restartSettle),
          everyChipFault(kind),
          fmt::format("{{wait: {}}}", paritySettle)};
}

Sequence makeSequence(const SwitchKind& kind, std::uint32_t seed, int length) {
  SequenceMaker maker(kind, seed);
  Sequence sequence{.steps = maker.make(length)};
  const std::vector<std::string> ending = maker.ending();
  sequence.steps.insert(sequence.steps.end(), ending.begin(), ending.end());
  sequence.endingSize = ending.size();
  return sequence;
}

/// The steps as a scenario file.
std::string scenarioText(const SwitchKind& kind, std::uint32_t seed, const std::vector<std::string>& steps) {
  std::string text =
      fmt::format("# A random sequence on a {} switch, seed {}.\nswitch:\n  faps: {}\n\nstate: {}\n\nsteps:\n",
                  kind.name, seed, fapsYaml(kind), initialState);
  for (const std::string& step : steps) {
    if (const std::optional<std::string> restartPatch = settledRestartPatch(step)) {
      text +=
          "  # Before the restart, what a user reads (the published records and the commands' answers) must hold\n"
          "  # what a fresh switch of the same state holds. The hardware after the restart, and after a parity report\n"
          "  # of every block, must be as it was before; after the restart, and after the report, the whole switch\n"
          "  # must also hold what a fresh switch of the same state holds once started and settled as long.\n"
          "  # Before the report, the test spoils the reported blocks' tables, every field with a value that it did\n"
          "  # not hold, and clears the TCAM, all but what no rewrite writes again on purpose.\n";
      for (const std::string& part : settledRestartSteps(kind, *restartPatch)) {
        text += "  - " + part + "\n";
      }
    } else if (const std::optional<ChipFault> fault = chipFaultOf(step)) {
      text += fmt::format(
          "  # The test spoils the entries of each table of block {} that {}'s chip holds for some owner and that\n"
          "  # the ports of one core lead to, drawn from what it holds then; while the spoil stands, the views of the\n"
          "  # chips must answer what they hold; then the report.\n",
          fault->block, fault->fap);
      text += "  - {patch: " + chipFaultReport(*fault) + "}\n";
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

}  // namespace Faults
