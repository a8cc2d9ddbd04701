/*
 * Builds a simulated switch with many FAPs, configures the chosen features on it and benchmarks
 * how an agent programs it. A bit mask of features runs through everything: SiteLayout shares out
 * the ports by it, the SiteSwitch constructor patches the matching configuration before any agent
 * runs, and start() then lets the agent act on it. The change methods patch one small piece of
 * that configuration and let the event loop settle. held() counts the resulting table entries, and
 * Programmed compares those counts with the ones of a freshly started switch, so a benchmark whose
 * switch ends up programmed differently is reported as an error. The timing functions at the end
 * tie this together: set up, record, run the timed loop, record again, check.
 */
#include "bench/Switches.h"

#include "host/Yaml.h"

namespace Bench {
namespace {

using Qel::Value;

constexpr int sflowSampleRate = 1000;
/// The sessions whose sources are ports: all but the two of egress ACLs and the one of congestion.
constexpr int aclSessions[] = {10, 11};
constexpr int congestionSession = 12;
// This number and the next also index mirrorTargets, so the layout has to supply at least 15
// targets, one per FAP from FAP 0 on.
constexpr int lagSession = 13;
constexpr int greSession = 14;
/// The sessions whose port sources mirror in both directions, and so take three of the six TX profiles; the egress
/// ACL and congestion sessions take the other three.
constexpr int bothDirectionSessions = 3;
// Has to be a session with port sources and lie below the first ACL session: mirrorSourceLeaves
// uses the number both as the session and as the index of its source port, and the two agree only
// before the first skipped session.
constexpr int changedSession = 3;
// Replaces VLAN 1, which configure() gives to the mapping "1,1".
constexpr U32 changedVlan = 4000;
constexpr int sflowAccelVlan = 120;
constexpr int otherVrfVlan = 121;
constexpr U32 datagramThreshold = 1400;
/// Accelerated sFlow takes the sampled ports of every slot that its configuration does not disable, whether their FAP
/// has an Eventor port or not: the FAPs that run it have a slot of their own, and the others' slot is disabled.
constexpr const char* acceleratedSlot = "Linecard2";
constexpr int acceleratedSlotId = 2;
constexpr int softwareSflowSlotId = 1;

Pelto::String sessionName(int session) { return Qel::format("session{:02}", session); }

// The LAG and GRE sessions count as having port sources, as they differ from the ordinary ones in
// their target and not in their sources.
bool hasPortSources(int session) {
  return session != aclSessions[0] && session != aclSessions[1] && session != congestionSession;
}

Value text(const Pelto::String& value) { return Value::text(value); }
Value number(U64 value) { return Value::number(Qel::format("{}", value)); }
Value names(const Pelto::String& name) { return Value::list({text(name)}); }

/// The collectors of VRF `vrf` sending from 10.1.1.1, each on a UDP port of its own.
Value sflowVrf(std::vector<Value::Member> collectors) {
  // The collector map is written even when it is empty, as for VRF mgmt, so that both VRFs have
  // the same shape when a collector moves between them.
  return Value::map({{"sendingSflowDatagrams", Value::boolean(true)},
                     {"srcIpAddr", text("10.1.1.1")},
                     {"collectorIpAndPort", Value::map(std::move(collectors))}});
}

Value::Member collector(int collector) {
  return {Qel::format("c{}", collector + 1),
          Value::map({{"ip", text(Qel::format("10.0.0.{}", collector + 8))}, {"port", number(6343 + collector)}})};
}

// Sessions 0 to 2 get direction 0 and later ones direction 1. mirrorSourceLeaves uses this too
// when it puts a source back, so the returning port has its former direction.
Value source(int session) { return Value::map({{"direction", number(session < bothDirectionSessions ? 0 : 1)}}); }

/// The members of the map at `path`, or of its member `member`.
std::size_t mapSize(Sim::Inspector& inspector, const Pelto::String& path, const char* member = nullptr) {
  // The value read is kept in a local because the pointer below refers into it. A missing member,
  // or one that is not a map, counts as 0 entries, which missing() then reports as a shortfall.
  const Value read = inspector.read(path);
  const Value* map = member ? read.find(member) : &read;
  return map && map->isMap() ? map->asMap().size() : 0;
}

}  // namespace

// FAPs count from 0 but the Ethernet names from 1: with 2 FAPs of 4 ports, Fap0 gets Ethernet1/1-4
// and Fap1 gets Ethernet2/1-4.
Sim::SwitchConfig jericho2Switch(int faps, int portsPerFap) {
  Sim::SwitchConfig config;
  for (int fap = 0; fap < faps; ++fap) {
    const auto list = Sim::PortList::parse(Qel::format("Ethernet{}/1-{}", fap + 1, portsPerFap));
    config.faps.push_back({Qel::format("Fap{}", fap), {Hardware::BCM88690_B0}, list.value()});
  }
  return config;
}

// Deals the ports of each FAP into lists by their index. With 32 ports per FAP, 0-7 are tap, 8-15
// tool, 16-23 mirroring and 24-31 sampled ports. With tapOnEveryPort, 0-15 are tap and 16-31 tool,
// and all other lists stay empty. The division drops ports that do not fill every FAP equally. The
// outer loop runs over the FAPs, so each list is in FAP order, which later index arithmetic relies
// on.
SiteLayout::SiteLayout(int ports, unsigned features) : portsPerFap(ports / fapCount) {
  const int n = portsPerFap;
  const bool tapAlone = (features & tapOnEveryPort) != 0;
  const int tapEnd = tapAlone ? n / 2 : n / 4;
  const int toolEnd = tapAlone ? n : n / 2;
  const int mirrorEnd = n * 3 / 4;
  for (int fap = 0; fap < fapCount; ++fap) {
    for (int index = 0; index < n; ++index) {
      // The last mirroring port of each of the first mirrorSessions FAPs becomes a target, so the
      // targets of different sessions are on different FAPs and mirrorTargets[s] is on FAP s.
      const bool target = index == mirrorEnd - 1 && fap < SiteSwitch::mirrorSessions && !tapAlone;
      const bool accelerated = fap >= firstAcceleratedFap;
      const bool eventor = accelerated && index == n - 1;
      // An accelerated FAP gives its last port to the eventor, so its LAG member moves down by
      // one: with 32 ports, index 30 instead of 31.
      const bool lagMember = index == (accelerated ? n - 2 : n - 1) && !tapAlone;
      // The first match wins, so the order matters: the target lies inside the mirroring range and
      // has to be tested before it, and the eventor and LAG member before the lists that take the
      // rest of the sampled quarter.
      auto& list = index < tapEnd      ? tapPorts
                   : index < toolEnd   ? toolPorts
                   : target            ? mirrorTargets
                   : index < mirrorEnd ? mirrorSources
                   : eventor           ? eventorPorts
                   : lagMember         ? sampledLagMembers
                   : accelerated       ? acceleratedPorts
                                       : sampledPorts;
      list.push_back(port(fap, index));
      // These ports are in a second list as well: with 32 ports per FAP, 24-27 are sampled in
      // ingress and in egress. The accelerated FAPs have none.
      if (!tapAlone && !accelerated && index >= mirrorEnd && index < mirrorEnd + n / 8) {
        egressSampledPorts.push_back(port(fap, index));
      }
      // Also an overlapping list: with 32 ports per FAP it takes 16 and 17 from the mirroring
      // ports and 24 and 25 from the sampled ones, four per FAP.
      if (!tapAlone && (index == toolEnd || index == toolEnd + 1 || index == mirrorEnd || index == mirrorEnd + 1)) {
        postcardPorts.push_back(port(fap, index));
      }
    }
  }
}

// switchConfig() reads features_ and layout_, so both have to be initialised before sw_, which
// follows the order of their declaration in the class. The configuration is patched and settled
// here, before start() runs the agent, so a timed start finds all of it in place.
SiteSwitch::SiteSwitch(int ports, unsigned features)
    : features_(features), layout_(ports, features), sw_(switchConfig()) {
  configure();
  sw_.loop().settle();
}

// Also called when the last FAP returns, so that it comes back with the same ports, slot and
// eventor as it had at first.
Sim::FapConfig SiteSwitch::fapConfig(int fap) const {
  Sim::FapConfig config = jericho2Switch(1, layout_.portsPerFap).faps[0];
  config.name = Qel::format("Fap{}", fap);
  config.ports = Sim::PortList::parse(Qel::format("Ethernet{}/1-{}", fap + 1, layout_.portsPerFap)).value();
  // Accelerated FAPs get a slot of their own, a flood interface ahead of their Ethernet ports and
  // an eventor port. The layout adds one eventor port per accelerated FAP in FAP order, which is
  // why the distance from the first such FAP is the index. This needs a layout without
  // tapOnEveryPort, which has no eventor ports.
  if ((features_ & acceleratedSflow) && fap >= SiteLayout::firstAcceleratedFap) {
    config.slot = acceleratedSlot;
    config.ports.ports.insert(config.ports.ports.begin(),
                              Vorin::IntfId::parse(Qel::format("L3Flood{}", fap + 1)).value());
    config.eventor = Vorin::IntfId::parse(layout_.eventorPorts[fap - SiteLayout::firstAcceleratedFap]).value();
  }
  return config;
}

Sim::SwitchConfig SiteSwitch::switchConfig() const {
  Sim::SwitchConfig config;
  for (int fap = 0; fap < fapCount; ++fap) {
    config.faps.push_back(fapConfig(fap));
  }
  return config;
}

Qel::Seconds SiteSwitch::settling() const { return (features_ & acceleratedSflow) ? eventorSettleTime : settleTime; }

// Writes the starting state of each requested feature. Values that the change methods later alter,
// such as the group of tap port 0 or the policy of postcard port 0, are repeated in those methods
// and have to be changed in both places.
void SiteSwitch::configure() {
  if (features_ & (tap | tapTunnels | mvGre)) {
    patch("tapagg/cliconfig", Value::map({{"mode", number(1)}}));
  }
  if (features_ & tap) {
    std::vector<Value::Member> tapPorts, toolPorts;
    // Tap port i and tool port i go to the same group, portsPerGroup consecutive ports at a time,
    // so each group has as many tap as tool ports. toolPorts has to be at least as long as
    // tapPorts.
    for (std::size_t port = 0; port < layout_.tapPorts.size(); ++port) {
      const Pelto::String group = SiteLayout::groupName(port / SiteLayout::portsPerGroup);
      tapPorts.emplace_back(layout_.tapPorts[port], Value::map({{"tapGroup", names(group)}}));
      toolPorts.emplace_back(layout_.toolPorts[port], Value::map({{"toolGroup", names(group)}}));
    }
    patch("tapagg/hwconfig",
          Value::map({{"tapPort", Value::map(std::move(tapPorts))}, {"toolPort", Value::map(std::move(toolPorts))}}));
  }
  if (features_ & tapTunnels) {
    std::vector<Value::Member> tunnels;
    for (int tunnel = 0; tunnel < tapTunnelCount; ++tunnel) {
      tunnels.emplace_back(Qel::format("Tunnel{}", tunnel + 1), tapTunnel(tunnel, false));
    }
    patch("interface/config/tunnel/intf", Value::map({{"intfConfig", Value::map(std::move(tunnels))}}));
  }
  if (features_ & mirroring) {
    const Pelto::String& lagTarget = layout_.mirrorTargets[lagSession];
    const Pelto::String& greNextHop = layout_.mirrorTargets[greSession];
    // The text goes through format, so doubled braces stand for single ones in the YAML, and the
    // plain pairs take the LAG member and the GRE next hop in that order.
    patchYaml(Qel::format(R"(
      sim/lag: {{member: {{Port-Channel1: [{}]}}}}
      hardware/duve/duveLagInternalLagClientStatus/mirroringGreTunnel:
        lag: {{Tunnel100: {{valid: true, lagId: {{partition: 2, lagNumber: 7}}}}}}
      hardware/duve/mirroringGreTunnel/status:
        tunnel: {{"10.0.0.1,10.0.0.2": {{tunnelIntf: Tunnel100, tunnelId: 0x3000, isInternal: true, nextHop: [{}]}}}})",
                          lagTarget, greNextHop));
    // Lists the sessions to deal ports to. Sessions 10 to 12 are left out, so from there on the
    // position in this list is no longer the session number: position 10 is session 13.
    std::vector<int> portSessions;
    for (int session = 0; session < mirrorSessions; ++session) {
      if (hasPortSources(session)) {
        portSessions.push_back(session);
      }
    }
    std::vector<std::vector<Value::Member>> sources(mirrorSessions);
    for (std::size_t port = 0; port < layout_.mirrorSources.size(); ++port) {
      // Deals the source ports out in turn, so the sessions differ by at most one port and each
      // takes sources from the whole list. Source port 3 goes to session 3.
      const int session = portSessions[port % portSessions.size()];
      sources[session].emplace_back(layout_.mirrorSources[port], source(session));
    }
    // The ACL sessions reuse the first two source ports, which are already sources of sessions 0
    // and 1, with acl1 and acl2 on them.
    for (std::size_t acl = 0; acl < std::size(aclSessions); ++acl) {
      sources[aclSessions[acl]].emplace_back(
          layout_.mirrorSources[acl],
          Value::map({{"direction", number(2)}, {"aclName", text(Qel::format("acl{}", acl + 1))}}));
    }
    std::vector<Value::Member> sessions;
    // The congestion session gets an empty source map, as nothing above adds to it. Each session's
    // sources are moved out here, so they cannot be read again after this loop.
    for (int session = 0; session < mirrorSessions; ++session) {
      std::vector<Value::Member> attributes{
          {"id", number(session)},
          {"targetIntf", names(session == greSession ? "Tunnel100" : layout_.mirrorTargets[session])},
          {"srcIntf", Value::map(std::move(sources[session]))}};
      if (session == greSession) {
        attributes.emplace_back("greTunnelKey", Value::map({{"src", text("10.0.0.1")}, {"dst", text("10.0.0.2")}}));
      }
      if (session == congestionSession) {
        attributes.emplace_back("congestionMonitor", Value::boolean(true));
      }
      sessions.emplace_back(sessionName(session), Value::map(std::move(attributes)));
    }
    patch("mirroring/config", Value::map({{"session", Value::map(std::move(sessions))}}));
  }
  if (features_ & softwareSflow) {
    std::vector<Value::Member> runIntf;
    for (const Pelto::String& port : layout_.sampledPorts) {
      runIntf.emplace_back(port, number(2));
    }
    patch("sflow/hwconfigdir/sflow", Value::map({{"enabled", Value::boolean(true)},
                                                 {"sampleRate", number(sflowSampleRate)},
                                                 {"runIntf", Value::map(std::move(runIntf))}}));
  }
  // This block and the other two for sFlow patch the same path, and each names just its own
  // members. Combining the features depends on a patch leaving alone what it does not name.
  if (features_ & egressSflow) {
    std::vector<Value::Member> runEgressIntf;
    for (const Pelto::String& port : layout_.egressSampledPorts) {
      runEgressIntf.emplace_back(port, Value::boolean(true));
    }
    patch("sflow/hwconfigdir/sflow", Value::map({{"enabled", Value::boolean(true)},
                                                 {"sampleRate", number(sflowSampleRate)},
                                                 {"runEgressIntf", Value::map(std::move(runEgressIntf))}}));
  }
  if (features_ & acceleratedSflow) {
    // Enables acceleration on slot 2 and disables slot 1, following the rule given at
    // acceleratedSlot. The VLANs are those of the two VRFs whose collectors are written below.
    patchYaml(Qel::format(R"(
      hardware/duve/sflowAccel/sflowPPConfig: {{sflowAccelPPEnable: [{}]}}
      ip/status: {{vrfVlan: {{default: {{vlanId: {}}}, mgmt: {{vlanId: {}}}}}}}
      hardware/sflowAccel/runnability: {{runnable: true}}
      hardware/sflowAccel/config: {{datagramTransmissionThreshold: {}, slotDisabled: {{{}: true}}}})",
                          acceleratedSlotId, sflowAccelVlan, otherVrfVlan, datagramThreshold, softwareSflowSlotId));
    std::vector<Value::Member> collectors;
    for (int c = 0; c < SiteSwitch::collectors; ++c) {
      collectors.push_back(collector(c));
    }
    patch("sflow/status", Value::map({{"sflowVrfStatus", Value::map({{"default", sflowVrf(std::move(collectors))},
                                                                     {"mgmt", sflowVrf({})}})}}));
    std::vector<Value::Member> runIntf, lags;
    for (const Pelto::String& port : layout_.acceleratedPorts) {
      runIntf.emplace_back(port, number(2));
    }
    for (std::size_t lag = 0; lag < layout_.sampledLagMembers.size(); ++lag) {
      // The LAG is listed as sampled, not its member port. The layout gives one member port per
      // FAP, so there is one single-member LAG for each.
      runIntf.emplace_back(SiteLayout::sampledLagName(lag), number(2));
      lags.emplace_back(SiteLayout::sampledLagName(lag), names(layout_.sampledLagMembers[lag]));
    }
    // The mirroring block puts Port-Channel1 in this same map, so sampledLagName must not yield
    // that name.
    patch("sim/lag", Value::map({{"member", Value::map(std::move(lags))}}));
    patch("sflow/hwconfigdir/sflow", Value::map({{"enabled", Value::boolean(true)},
                                                 {"sampleRate", number(sflowSampleRate)},
                                                 {"runIntf", Value::map(std::move(runIntf))}}));
  }
  if (features_ & postcard) {
    // This text is not passed through format, so its braces are single, unlike those of the other
    // YAML blocks. p1 samples TCP (protocol 6) and p2 UDP (protocol 17).
    patchYaml(R"(
      postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir}
      postcardtelemetry/sampleData: {value: 0x1234, mask: 0x00FF}
      postcardtelemetry/samplePolicies/input/cli:
        pmapType:
          pmap:
            p1: {aclType: 0, currCfg: {classAction: {tcp: {seq: 10, policyAction: {40: {_type: PolicyMap::Sample}}}}}}
            p2: {aclType: 0, currCfg: {classAction: {udp: {seq: 10, policyAction: {40: {_type: PolicyMap::Sample}}}}}}
        cmapType: {cmap: {tcp: {ipProtocol: 6}, udp: {ipProtocol: 17}}})");
    std::vector<Value::Member> bindings;
    for (std::size_t port = 0; port < layout_.postcardPorts.size(); ++port) {
      // Neighbouring ports alternate between the policies. Port 0 gets p1, the policy that
      // postcardPortRebound(false) gives back.
      bindings.emplace_back(layout_.postcardPorts[port], text(port % 2 == 0 ? "p1" : "p2"));
    }
    patch("postcardtelemetry/samplePolicies/intf/input", Value::map({{"intf", Value::map(std::move(bindings))}}));
  }
  if (features_ & mvGre) {
    std::vector<Value::Member> mappings;
    for (int mapping = 0; mapping < mvGreMappings; ++mapping) {
      // The key is two numbers counted from 1, the second running to 40, and the VLAN is the
      // running number: mapping 0 is "1,1" with VLAN 1, mapping 85 is "3,6" with VLAN 86. VLAN ids
      // end at 4094, which limits the number of mappings.
      mappings.emplace_back(Qel::format("{},{}", mapping / 40 + 1, mapping % 40 + 1),
                            Value::map({{"vlan", number(mapping + 1)}}));
    }
    patch("tapagg/cliconfig", Value::map({{"mvGreSwitchIdPortIdToVlanMap", Value::map(std::move(mappings))}}));
  }
}

Qel::Value SiteSwitch::tapTunnel(int tunnel, bool withExtraMember) const {
  // The members are the first tap ports of FAPs 2n and 2n + 1; the further one that of FAP 8.
  const std::size_t tapPortsPerFap = layout_.tapPorts.size() / fapCount;
  std::vector<Value::Member> members;
  const auto member = [&](std::size_t fap) {
    // tapPorts is in FAP order with equally many ports per FAP, so this is the index of the FAP's
    // first tap port: with 8 per FAP, tunnel 1 takes indexes 16 and 24. The group follows from the
    // index as in configure(), so a port has the same group in both places.
    const std::size_t port = fap * tapPortsPerFap;
    members.emplace_back(layout_.tapPorts[port],
                         Value::map({{"tapGroup", names(SiteLayout::groupName(port / SiteLayout::portsPerGroup))}}));
  };
  member(2 * tunnel), member(2 * tunnel + 1);
  if (withExtraMember) {
    member(2 * tapTunnelCount);
  }
  return Value::map({{"source", text(Qel::format("1.1.1.{}", tunnel + 1))},
                     {"destination", text(Qel::format("2.2.2.{}", tunnel + 1))},
                     {"tapMemberIntf", Value::map(std::move(members))}});
}

void SiteSwitch::start() {
  sw_.startAgent();
  sw_.loop().advance(settling());
}

// The configuration and the chip state belong to sw_, which stays, so unlike a cold start this one
// begins on a switch that an agent has already run on.
void SiteSwitch::restart() {
  sw_.killAgent();
  start();
}

// Takes the last FAP out and puts it back. An empty Value under its name removes it, and the loop
// runs on between the patches so that the agent sees the FAP gone before it returns.
void SiteSwitch::lastFapLeavesAndReturns() {
  const Pelto::String name = Qel::format("Fap{}", fapCount - 1);
  patch("sim/switch", Value::map({{"fap", Value::map({{name, Value()}})}}));
  sw_.loop().advance(settleTime);
  const Sim::FapConfig config = fapConfig(fapCount - 1);
  // These members have to describe what fapConfig() returned, with the chip named as in
  // jericho2Switch. Otherwise the returning FAP would differ from that of a fresh start, and the
  // counts with it.
  std::vector<Value::Member> fap{
      {"chip", text("BCM88690_B0")}, {"ports", text(config.ports.stringValue())}, {"slot", text(config.slot)}};
  // A default interface id means that the FAP has no eventor, and the member is then left out
  // instead of written empty.
  if (config.eventor != Vorin::IntfId()) {
    fap.emplace_back("eventor", text(config.eventor.stringValue()));
  }
  patch("sim/switch", Value::map({{"fap", Value::map({{name, Value::map(std::move(fap))}})}}));
  sw_.loop().advance(settling());
}

void SiteSwitch::parityReported(int block) {
  const Value report = Value::map({{"fap", text(Qel::format("Fap{}", fapCount - 1))}, {"block", number(block)}});
  patch("sim/interrupt", Value::map({{"raise", Value::list({report})}}));
  sw_.loop().settle();
}

// Tap port 0 starts in group 0, moves to group 1 and returns on false, so the layout needs at
// least two groups.
void SiteSwitch::moveTapPort(bool away) {
  patch("tapagg/hwconfig",
        Value::map(
            {{"tapPort", Value::map({{layout_.tapPorts[0],
                                      Value::map({{"tapGroup", names(SiteLayout::groupName(away ? 1 : 0))}})}})}}));
  sw_.loop().settle();
}

void SiteSwitch::toolPortJoins(bool joins) {
  // The port stays in group 0 throughout, and joining adds group 1 to the list. The whole list is
  // written each time, so the shorter one takes the port out again.
  std::vector<Value> groups{text(SiteLayout::groupName(0))};
  if (joins) {
    groups.push_back(text(SiteLayout::groupName(1)));
  }
  patch("tapagg/hwconfig",
        Value::map({{"toolPort", Value::map({{layout_.toolPorts[0],
                                              Value::map({{"toolGroup", Value::list(std::move(groups))}})}})}}));
  sw_.loop().settle();
}

// Source port 3 belongs to session 3, so one number picks both. An empty Value removes the port
// and source() restores it with its direction.
void SiteSwitch::mirrorSourceLeaves(bool leaves) {
  const Value sourceChange =
      Value::map({{layout_.mirrorSources[changedSession], leaves ? Value() : source(changedSession)}});
  patch(
      "mirroring/config",
      Value::map({{"session", Value::map({{sessionName(changedSession), Value::map({{"srcIntf", sourceChange}})}})}}));
  sw_.loop().settle();
}

void SiteSwitch::sampledPortLeaves(bool leaves) {
  patch("sflow/hwconfigdir/sflow",
        Value::map({{"runIntf", Value::map({{layout_.sampledPorts[0], leaves ? Value() : number(2)}})}}));
  sw_.loop().settle();
}

void SiteSwitch::egressSampledPortLeaves(bool leaves) {
  patch("sflow/hwconfigdir/sflow",
        Value::map({{"runEgressIntf",
                     Value::map({{layout_.egressSampledPorts[0], leaves ? Value() : Value::boolean(true)}})}}));
  sw_.loop().settle();
}

void SiteSwitch::postcardPortRebound(bool rebound) {
  patch("postcardtelemetry/samplePolicies/intf/input",
        Value::map({{"intf", Value::map({{layout_.postcardPorts[0], text(rebound ? "p2" : "p1")}})}}));
  sw_.loop().settle();
}

void SiteSwitch::tapTunnelMemberJoins(bool joins) {
  patch("interface/config/tunnel/intf", Value::map({{"intfConfig", Value::map({{"Tunnel1", tapTunnel(0, joins)}})}}));
  sw_.loop().settle();
}

// Moves the last collector between VRFs default and mgmt. One patch removes it from one VRF and
// adds it to the other, so the loop does not run with it in both or in neither.
void SiteSwitch::collectorMovesVrf(bool moved) {
  const Value::Member last = collector(collectors - 1);
  const auto collectorIn = [&](bool here) {
    return Value::map({{"collectorIpAndPort", Value::map({{last.first, here ? last.second : Value()}})}});
  };
  patch("sflow/status",
        Value::map({{"sflowVrfStatus", Value::map({{"default", collectorIn(!moved)}, {"mgmt", collectorIn(moved)}})}}));
  sw_.loop().settle();
}

// Changes the first mapping, whose key is "1,1" and whose VLAN is 1 in configure().
void SiteSwitch::mvGreMappingChanges(bool changed) {
  const Value vlan = Value::map({{"vlan", number(changed ? changedVlan : 1)}});
  patch("tapagg/cliconfig", Value::map({{"mvGreSwitchIdPortIdToVlanMap", Value::map({{"1,1", vlan}})}}));
  sw_.loop().settle();
}

// Which entries are returned, and in which order, depends on the features and the FAP count alone,
// never on the state of the chip. Programmed::check pairs the entries of two switches by position
// and relies on this.
std::vector<SiteSwitch::Held> SiteSwitch::held() {
  Sim::Inspector& inspector = sw_.inspector();
  std::vector<Held> held;
  const auto listSize = [](const Value& record, const char* member) {
    const Value* list = record.find(member);
    return list && list->isList() ? list->asList().size() : 0;
  };
  // Each FAP's entries of chip table `table`, and the least that FAP 0 holds.
  const auto eachFap = [&](const char* what, const char* table, std::size_t leastOfFap0) {
    // FAPs other than 0 get a least of 0, so missing() never complains about them, but their
    // counts are still compared with those of a fresh start.
    for (int fap = 0; fap < fapCount; ++fap) {
      held.push_back({Qel::format("{} of Fap{}", what, fap),
                      mapSize(inspector, Qel::format("sim/chip/Fap{}/{}", fap, table)), fap == 0 ? leastOfFap0 : 0});
    }
  };
  if (features_ & tap) {
    held.push_back({"multicast groups", mapSize(inspector, "sim/multicast", "group"), layout_.groupCount()});
  }
  if (features_ & tapTunnels) {
    held.push_back({"tap tunnels", mapSize(inspector, "hardware/duve/mivo", "tapTunnel"), tapTunnelCount});
  }
  if (features_ & mirroring) {
    eachFap("mirror destinations", "SnifActionTable", mirrorSessions);
  }
  if (features_ & softwareSflow) {
    // Statistics code 1 is software sampling's: a port that the accelerator has taken has another, or none.
    for (int fap = 0; fap < fapCount; ++fap) {
      std::size_t softwareCodes = 0;
      const Value entries = inspector.read(Qel::format("sim/chip/Fap{}/IppePinfoLlr", fap));
      for (const auto& [key, fields] : entries.asMap()) {
        const Value* code = fields.find("defaultActionStatisticsCode");
        softwareCodes += code && code->asText() == "1" ? 1 : 0;
      }
      // The slash keeps Ethernet1/ from also matching the ports of Ethernet10 and above. For an
      // accelerated FAP the expected number is 0, as the layout puts none of its ports in
      // sampledPorts.
      const Pelto::String onFap = Qel::format("Ethernet{}/", fap + 1);
      const auto sampled = std::count_if(layout_.sampledPorts.begin(), layout_.sampledPorts.end(),
                                         [&](const Pelto::String& port) { return port.starts_with(onFap); });
      held.push_back(
          {Qel::format("ports sampled in software on Fap{}", fap), softwareCodes, static_cast<std::size_t>(sampled)});
    }
  }
  if (features_ & egressSflow) {
    held.push_back({"ports sampled in egress",
                    listSize(inspector.read("hardware/duve/sflow/intfStatus"), "egressActiveIntfId"),
                    layout_.egressSampledPorts.size()});
  }
  if (features_ & acceleratedSflow) {
    const Pelto::String mapping = "hardware/duve/sflowAccel/sflowPPMapping";
    held.push_back({"collector sessions", mapSize(inspector, mapping, "ahsUdpSessionsMapping"), collectors});
    held.push_back(
        {"sampled LAGs with a FAP", mapSize(inspector, mapping, "lagToFapMapping"), layout_.sampledLagMembers.size()});
  }
  if (features_ & postcard) {
    held.push_back({"postcard ports", listSize(inspector.read("hardware/duve/mivo"), "postcardIntf"),
                    layout_.postcardPorts.size()});
  }
  if (features_ & mvGre) {
    eachFap("MvGre entries", "EsemSnmpSrcDb", mvGreMappings);
  }
  return held;
}

// Returns an empty text when every count reaches its least, else the shortfalls, such as "tap
// tunnels: 3 of 4", joined by semicolons. Counts above the least pass here, and it is
// Programmed::check that notices them.
Pelto::String SiteSwitch::missing() {
  Pelto::String missing;
  for (const auto& [what, count, least] : held()) {
    if (count < least) {
      missing += Qel::format("{}{}: {} of {}", missing.empty() ? "" : "; ", what, count, least);
    }
  }
  return missing;
}

void SiteSwitch::patch(const Pelto::String& path, Qel::Value change) { sw_.inspector().patch(path, change); }

// Each top-level key of the YAML is a path and its value the change to make there, so one text can
// hold several patches.
void SiteSwitch::patchYaml(const Pelto::String& yaml) {
  const Qel::Value patches = Host::parseYaml(yaml);
  for (const auto& [path, change] : patches.asMap()) {
    patch(path, change);
  }
}

// Keeps one record per `when`: a repeated one overwrites its counts, so a loop over many starts
// keeps just the first and the latest. The port count and features are remembered so that check()
// can build a matching switch after this one is gone.
void Programmed::record(State& state, SiteSwitch& sw, const char* when) {
  ports_ = sw.ports(), features_ = sw.features();
  checkProgrammed(state, sw);
  const auto same = std::find_if(records_.begin(), records_.end(), [&](const Record& at) { return at.when == when; });
  Record& record = same != records_.end() ? *same : records_.emplace_back(Record{when, {}});
  record.held = sw.held();
}

void Programmed::check(State& state) {
  // With an error already set, a comparison could add nothing, and building and starting another
  // switch would be wasted.
  if (records_.empty() || state.error_occurred()) {
    return;
  }
  // The reference is a new switch of the same size and features, started once. It is tested by
  // missing() first, since two equally incomplete switches would otherwise compare as equal.
  SiteSwitch start(ports_, features_);
  start.start();
  if (const Pelto::String missing = start.missing(); !missing.empty()) {
    state.SkipWithError(Qel::format("a start is not programmed: {}", missing).c_str());
    return;
  }
  const std::vector<SiteSwitch::Held> started = start.held();
  Pelto::String differs;
  for (const Record& record : records_) {
    for (std::size_t at = 0; at < started.size(); ++at) {
      const SiteSwitch::Held& held = record.held[at];
      // Any difference counts, in either direction, so entries left behind by a change or restart
      // are found as well as missing ones.
      if (held.count != started[at].count) {
        differs += Qel::format("{}{} {}: {} where a start holds {}", differs.empty() ? "" : "; ", held.what,
                               record.when, held.count, started[at].count);
      }
    }
  }
  if (!differs.empty()) {
    state.SkipWithError(Qel::format("not programmed as a start programs it: {}", differs).c_str());
  }
}

// Times start() alone: building, recording and destroying the switch happen while the timer is
// paused. The first start has a record of its own, and later ones share a second record that ends
// up holding the last.
void timeColdStarts(State& state, unsigned features) {
  Programmed programmed;
  const char* when = "after its first start";
  for (auto _ : state) {
    state.PauseTiming();
    auto sw = std::make_unique<SiteSwitch>(static_cast<int>(state.range(0)), features);
    state.ResumeTiming();
    sw->start();
    state.PauseTiming();
    programmed.record(state, *sw, when);
    when = "after its last start";
    sw.reset();
    // A skipped benchmark takes no more timing.
    if (state.error_occurred()) {
      break;
    }
    state.ResumeTiming();
  }
  programmed.check(state);
}

// `turns` holds the loop over the state. Timing begins with that loop, so building the switch,
// setUp and the first record are not measured.
void timeOnSwitch(State& state, unsigned features, const std::function<void(SiteSwitch&)>& turns,
                  const std::function<void(SiteSwitch&)>& setUp) {
  Programmed programmed;
  {
    // The inner scope destroys this switch before check() builds its own, so the two large
    // switches do not exist at the same time.
    SiteSwitch sw(static_cast<int>(state.range(0)), features);
    setUp(sw);
    programmed.record(state, sw, Programmed::afterSetup);
    turns(sw);
    programmed.record(state, sw, Programmed::afterLastTurn);
  }
  programmed.check(state);
}

void timeRestarts(State& state, unsigned features) {
  timeOnSwitch(state, features, [&](SiteSwitch& sw) {
    for (auto _ : state) {
      sw.restart();
    }
  });
}

// Successive iterations alternate between making and undoing the change, so each does real work.
// With 3 iterations the arguments are true, false, true. The closing call with false is outside
// the timed loop and leaves the change undone for the last record, whatever the number of
// iterations.
void timeChanges(State& state, unsigned features, Change change) {
  timeOnSwitch(state, features, [&](SiteSwitch& sw) {
    bool changed = false;
    for (auto _ : state) {
      (sw.*change)(changed = !changed);
    }
    (sw.*change)(false);
  });
}

void measureLargeSwitchMemory(benchmark::State& state, unsigned features, std::vector<Change> cycle) {
  constexpr int changes = 10'000;
  // Declared outside the callbacks because the returned function refers to it and runs after the
  // set-up callback has returned. `cycle` is a parameter of this function for the same reason.
  std::unique_ptr<SiteSwitch> sw;
  measureMemory(state, changes, [&]() -> std::function<int()> {
    sw = std::make_unique<SiteSwitch>(largeSwitch, features);
    sw->start();
    // An empty function instead of a step tells the caller that the switch did not get programmed.
    if (!sw->missing().empty()) {
      return {};
    }
    return [&] {
      for (const Change change : cycle) {
        ((*sw).*change)(true), ((*sw).*change)(false);
      }
      // Every change is made and undone, so a cycle of 3 changes reports 6. The switch is back at
      // its starting configuration after each call, provided that each change undoes itself on
      // false.
      return static_cast<int>(2 * cycle.size());
    };
  });
}

}  // namespace Bench
