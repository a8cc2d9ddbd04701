/*
 * Checks SflowAccelRunnabilitySm, the gate that creates the accelerated sFlow machines when the
 * runnability flag is set and destroys them when it is cleared. The fixture supplies one VRF with
 * one collector, so a running gate at once asks for a tunnel outlif, puts it in a multicast
 * request and reports the collector. Tests flip the flag and compare the entities, and the
 * simulated chip and resource table, with the state expected while running or stopped. A stop has
 * to withdraw requests while something still listens to them, and the entities that the gate owns
 * outlive the machines that use them.
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelPPLagSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/Interface.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Dir.h"
#include "tests/DuveMivo/chip/ChipBench.h"

namespace Hardware::Duve::Mivo {
namespace {

/// The gate on the switch's egress-resource and multicast services and its chips' command rings, with FAP 0 active in
/// slot 1 and its flood port L3Flood1 on core 0; VRF default sends from 10.1.1.1 to c1, 10.0.0.8:6343, through VLAN
/// 120.
class SflowAccelSmTest : public testing::Test {
 protected:
  SflowAccelSmTest() {
    sw.patch(R"(
      hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}
      ip/status: {vrfVlan: {default: {vlanId: 120}}}
      sflow/status:
        sflowVrfStatus:
          default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}})");
  }

  // Builds the gate but does not set the flag: a test that calls runnable(true) first gets a
  // running gate, and one that does not gets a stopped one. An ordered table is passed just for
  // the mode in which the agent makes its own egress-resource requests.
  void start(Pelto::Ptr<Asic::OrderedTableInterface> orderedTable = nullptr) {
    gate = std::make_shared<SflowAccelRunnabilitySm>(SflowAccelRunnabilitySm::Inputs{
        .smcd = smcd,
        .sflowConfig = sw.entity<Sflow::Config>("sflow/config"),
        .sflowStatus = sw.entity<Sflow::Status>("sflow/status"),
        .sflowAccelPPConfigSmHwConfig = hwConfig,
        .sflowPPConfig = sw.entity<SflowAccelPPConfig>("hardware/duve/sflowAccel/sflowPPConfig"),
        .eedbSflowAccelConfig = eedbConfig,
        .eedbSflowAccelStatus = sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo"),
        .sflowAccelFcFeatureConfig =
            sw.entity<Nox::FlexCounter::FeatureConfigDir>("flexCounter/featureConfigDir/duveMivo"),
        .sflowAccelFcFeatureStatusDir = sw.entity<Qel::Dir>("flexCounter/featureStatusDir"),
        .sflowAccelResourceMgrConfig = resMgrConfig,
        .bridgingConfig = sw.entity<Bridging::Config>("bridging/config"),
        .ipStatus = sw.entity<Ip::Status>("ip/status"),
        .ip6Status = sw.entity<Ip6::Status>("ip6/status"),
        .sflowAccelRunnability = sw.entity<SflowAccel::Runnability>("hardware/sflowAccel/runnability"),
        .sflowAccelStatus = sw.entity<SflowAccel::Status>("hardware/sflowAccel/status/duve"),
        .sflowPPMapping = sw.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping"),
        .mcastConfig = mcastConfig,
        .mcastStatus = sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status"),
        .tmMapping = sw.entity<DuveTm::TmMapping>("hardware/duve/tm/mapping"),
        .mdbStatus = sw.entity<MdbStatus>("hardware/duve/system/status/mdbStatus"),
        .sflowAccelMapping = sw.entity<SflowAccel::Mapping>("hardware/sflowAccel/mapping"),
        .subIntfStatusDir = sw.entity<Interface::SubIntfStatusDir>("interface/status/subintf"),
        .subIntfOutlifStatus = sw.entity<SubIntfOutLifStatus>("hardware/duve/tunnel/subIntfOutLifStatus"),
        .duveLagStatus = sw.entity<DuveLag::Status>(DuveLag::statusPath),
        .writeCmdRingConfig = sw.writeRing(),
        .writeCmdRingStatus = sw.writeRingStatus(),
        .sflowAccelConfig = sw.entity<SflowAccel::Config>("hardware/sflowAccel/config"),
        .pinfoLlrConfig = pinfoLlr,
        .sflowSubIntfStatCodeMap = sw.entity<SflowSubIntfStatCodeMap>("hardware/duve/sflow/sflowSubIntfStatCodeMap"),
        .sflowAccelLagToSubIntfsMap = std::make_shared<SflowAccelLagIntfMapping>("lagSubIntfs"),
        .duveMivoOrderedTableIntf = orderedTable,
        .sflowAccelCapabilities = sw.entity<SflowAccel::Capabilities>("hardware/sflowAccel/capabilities")});
    sw.wait(0);
  }

  // Doubled braces are literal braces to the formatter, so the patch reads {runnable: true} or
  // {runnable: false}.
  void runnable(bool on) { sw.patch(Qel::format("hardware/sflowAccel/runnability: {{runnable: {}}}", on)); }

  /// Whether each machine of the gate exists, in the order they are made.
  std::vector<bool> machines() const {
    // The order is what the expected vectors rely on: positions 3 and 4, counted from 0, are the
    // agent's own requesters, which the default mode leaves out. A machine added to the gate has
    // to be added here and to those vectors.
    return {gate->vrfVlanSelectorSm.filled(),       gate->sflowAccelPPLagSm.filled(),
            gate->sflowAccelCollectorSm.filled(),   gate->sflowAccelErrmResourceReqSm.filled(),
            gate->tunnelErrmResourceReqSm.filled(), gate->sflowAccelMultiCollectorSm.filled(),
            gate->sflowAccelPPConfigSm.filled(),    gate->sflowAccelInactiveFeatureSm.filled(),
            gate->sflowEventorSm.filled(),          gate->sflowEsemMgrSm.filled(),
            gate->sflowEoamMgrSm.filled(),          gate->sflowEsemSm.filled()};
  }

  // Declared first, because the members below take their entities from it. The Eventor port is
  // Ethernet8, system port 264.
  ChipBench sw{"[{name: Fap0, chip: BCM88690_B0, ports: 'L3Flood1,Ethernet1-8', eventor: Ethernet8}]"};
  Pelto::Ptr<DuveMivoCommonData> smcd = sw.smcd;
  Pelto::Ptr<EedbConfig> eedbConfig = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo");
  Pelto::Ptr<Multicast::Group::Config> mcastConfig =
      sw.entity<Multicast::Group::Config>("hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig");
  Pelto::Ptr<SflowAccelResourceMgrConfig> resMgrConfig =
      std::make_shared<SflowAccelResourceMgrConfig>("sflowAccelResMgrConfig");
  Pelto::Ptr<Sflow::HwConfig> hwConfig = std::make_shared<Sflow::HwConfig>("sflowAccelPPConfigSmHwConfig");
  Pelto::Ptr<PinfoLlrConfig> pinfoLlr = std::make_shared<PinfoLlrConfig>("pinfoLlrConfig");
  Pelto::Ptr<SflowAccelRunnabilitySm> gate;

  /// Every machine but the agent's own egress-resource requesters.
  const std::vector<bool> running10{true, true, true, false, false, true, true, true, true, true, true, true};

  static constexpr const char* running = R"(
    hardware/sflowAccel/status/duve:
      running: true
      collectorStatus: {default: {ip4Collectors: {"10.0.0.8,6343": 0}}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: default, ahsUdpSessionsMapping: {6343: 1}}
    hardware/duve/l3/egressResource/status/duvemivo:
      client:
        sflowAccel:
          tunnelOutlif:
            "10.0.0.8,10.1.1.1,00:00:00:00:00:00,L3Flood1,120,0,0,2,0,,1,65,17,1": 0x20000
    hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig:
      request: {"23,0": {portVlan: {"L3Flood1,131072": true}, requestId: 1}}
    sim/multicast: {group: {1: {kind: 23, index: 0, member: [{intf: L3Flood1, vlan: 0x20000}]}}})";
};

// Entities can still hold requests from an earlier run when a new gate finds the flag cleared. The
// gate must clean them up even though it creates none of the machines that would normally own
// them.
TEST_F(SflowAccelSmTest, AStoppedGateWithdrawsWhatAnEarlierRunLeft) {
  const auto client = eedbConfig->clientIs("sflowAccel");
  client->tunnelOutlifRequestIs({.dstIp = *Vorin::IpGenAddr::parse("10.0.0.8"), .intf = Vorin::IntfId("L3Flood1")});
  client->sflowOutlifRequestIs({.mode = sflowModeFlowSample, .intf = Vorin::IntfId("Ethernet8")});
  // Request "23,0" is the one a running gate makes, and it has to go. "19,1" does not belong to
  // accelerated sFlow and must survive, so the cleanup cannot simply empty the request table.
  sw.patch(R"(
    hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig:
      request: {"23,0": {portVlan: {"L3Flood1,0x20000": true}}, "19,1": {portVlan: {"Ethernet1,0x1000": true}}}
    flexCounter/featureConfigDir/duveMivo: {feature: {63: 1}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: default, ahsUdpSessionsMapping: {6343: 1}})");
  resMgrConfig->eventorStatusIs(FapId(0));
  start();
  // None of the 12 machines exists, so what follows is the work of the gate itself.
  EXPECT_EQ(machines(), std::vector<bool>(12, false));
  EXPECT_TRUE(client->tunnelOutlifRequest.empty());
  EXPECT_TRUE(client->sflowOutlifRequest.empty());
  EXPECT_TRUE(resMgrConfig->eventorStatus.empty());
  sw.expect(R"(
    hardware/sflowAccel/status/duve: {running: false}
    hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig: {request: {"23,0": null, "19,1": {}}}
    flexCounter/featureConfigDir/duveMivo: {feature: {63: 0}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: "", ahsUdpSessionsMapping: {6343: null}})");
}

TEST_F(SflowAccelSmTest, StartsAndStopsTheCollectorsWithTheFlag) {
  runnable(true);
  start();
  EXPECT_EQ(machines(), running10);
  sw.expect(running);
  // The trap profile points at multicast group 1, the group that the chip built from the request,
  // so it depends on the whole chain from tunnel outlif to multicast group.
  EXPECT_EQ(resMgrConfig->sflowTrapProfile(FapId(0)), (SflowTrapProfile{.mcastId = MulticastId(1), .ipVersion = IPv4}));
  EXPECT_TRUE(gate->sflowAccelPPStatus()->sflowAccelPPStatusHas(FapId(0)));

  // Clearing the flag must undo the chain down to the chip: besides the requests, the simulated
  // multicast group has to be gone.
  runnable(false);
  EXPECT_EQ(machines(), std::vector<bool>(12, false));
  EXPECT_TRUE(eedbConfig->client("sflowAccel")->tunnelOutlifRequest.empty());
  EXPECT_TRUE(mcastConfig->request.empty());
  EXPECT_TRUE(resMgrConfig->sflowTrapProfile.empty());
  EXPECT_TRUE(gate->sflowCollectorInfo()->collectorInfo.empty());
  sw.expect(R"(
    hardware/sflowAccel/status/duve: {running: false, collectorStatus: {default: null}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: "", ahsUdpSessionsMapping: {6343: null}}
    flexCounter/featureConfigDir/duveMivo: {feature: {63: 0}}
    sim/multicast: {group: {1: null}})");

  // New machines, the same entities.
  const auto lagMapping = gate->lagMapping();
  runnable(true);
  EXPECT_EQ(machines(), running10);
  EXPECT_EQ(gate->lagMapping(), lagMapping);
  // The same text as after the first start, outlif 0x20000 included. It matches because the stop
  // gave the outlif back; one still held would push the new request to another value.
  sw.expect(running);
}

TEST_F(SflowAccelSmTest, AReadyFapSamplesThroughItsEventorPortAndItsSampledPortsTakeItsProfile) {
  runnable(true);
  start();
  // The request, its answer and the profile depend on one another, so the test lets the whole
  // chain finish before reading.
  sw.settle();
  const auto client = eedbConfig->client("sflowAccel");
  ASSERT_EQ(client->sflowOutlifRequest.size(), 1U);
  const SflowAttrKey key = *client->sflowOutlifRequest.begin();
  EXPECT_EQ(key.mode, sflowModeFlowSample);
  EXPECT_EQ(key.intf, Vorin::IntfId("Ethernet8"));
  EXPECT_EQ(key.vlanId, Bridging::VlanId(666));
  EXPECT_EQ(key.eventorId, 0);
  // The outlif is 0x20001 because the collector's tunnel already holds 0x20000. The destination is
  // 264, the system port of Ethernet8.
  EXPECT_EQ(resMgrConfig->sflowProfile({.statisticsCode = 2, .statisticsCmd = 2, .fapId = FapId(0)}),
            (SflowSnifProfile{.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, 264),
                              .outlifValue = 0x20001}));
  EXPECT_EQ(resMgrConfig->trapIntf.keys(), std::vector<Vorin::IntfId>{Vorin::IntfId("Ethernet8")});
  EXPECT_EQ(gate->sflowEventorConfig()->fap.keys(), std::vector<FapId>{FapId(0)});
  EXPECT_EQ(gate->sflowEventorConfig()->agentIpAddr(), *Vorin::IpGenAddr::parse("10.1.1.1"));
  sw.expect("flexCounter/featureConfigDir/duveMivo: {feature: {63: 1}}");

  // A sampled port takes code 2, the FAP's own profile, and does so through the timed backlog,
  // hence the wait of 0.2 s.
  hwConfig->runIntfIs(Vorin::IntfId("Ethernet1"), Sflow::trafficSampledAll);
  sw.wait(0.2);
  EXPECT_EQ(pinfoLlr->statCode(), (std::map<Vorin::IntfId, U16>{{Vorin::IntfId("Ethernet1"), 2}}));

  // The stop must withdraw the sampling side too. The client entity itself stays, which is why the
  // pointer taken earlier can still be read.
  runnable(false);
  EXPECT_TRUE(client->sflowOutlifRequest.empty());
  EXPECT_TRUE(resMgrConfig->sflowProfile.empty());
  EXPECT_TRUE(gate->sflowEventorConfig()->fap.empty());
  sw.expect("flexCounter/featureConfigDir/duveMivo: {feature: {63: 0}}");
}

// The gate's LAG entities survive a stop, so their contents have to be cleared, or the next start
// would take old LAGs and profiles for current ones.
TEST_F(SflowAccelSmTest, TheLagProfilesOfAnEarlierStartDoNotOutliveIt) {
  runnable(true);
  start();
  // Written by hand in place of the machine that reports ready FAPs. The FAP comes first, because
  // a LAG added while no FAP is ready would wait for its profile instead of getting it at once.
  gate->sflowAccelPPStatus()->eventorStatusIs(FapId(0));
  gate->lagConfig()->lagIs(Vorin::IntfId("Port-Channel1"));
  EXPECT_TRUE(gate->lagMapping()->lagToProfileHas(Vorin::IntfId("Port-Channel1")));

  // The LAG was unconfigured while accelerated sFlow was stopped: nothing of it is left to find.
  runnable(false);
  runnable(true);
  EXPECT_TRUE(gate->lagConfig()->lag.empty());
  EXPECT_TRUE(gate->lagMapping()->lagToProfile.empty());
  EXPECT_TRUE(gate->snifProfileToFapMapping()->snifProfileToFap.empty());
}

// In this mode two more machines exist and answer the outlif requests from the ordered table, so
// the egress-resource service is not used. They survive a stop, unlike the other ten.
TEST_F(SflowAccelSmTest, InTheFppModeTheAgentsOwnRequestersAnswerAndOutliveAStop) {
  // The mode needs this revision entry as well as the ordered table passed to start().
  sw.patch("hardware/duve/system/status/duve: {fapRevMajor: {11: 4}}");
  runnable(true);
  start(Asic::OrderedTableInterface::get("AsicResourceMgrDuve"));
  EXPECT_EQ(machines(), std::vector<bool>(12, true));
  EXPECT_EQ(gate->tunnelErrmResourceReqStatus()->name(), "sflowAccel");
  EXPECT_EQ(gate->tunnelErrmResourceReqStatus()->tunnelOutlif.size(), 1U);
  // The service's status has no sflowAccel client, so the outlif comes from the table entry:
  // 0x30000 instead of the service's 0x20000. The multicast member carries that value as its VLAN,
  // just as in the default mode.
  sw.expect(R"(
    hardware/duve/l3/egressResource/status/duvemivo: {client: {sflowAccel: null}}
    sim/resourceTable: {entry: {"appIdDuveMivoTunnel,1793,0": {outlif: 0x30000}}}
    sim/multicast: {group: {1: {kind: 23, index: 0, member: [{intf: L3Flood1, vlan: 0x30000}]}}})");

  // The stop withdraws the request while its requester listens, so the entry goes back.
  const auto requester = gate->tunnelErrmResourceReqSm();
  runnable(false);
  EXPECT_EQ(machines(),
            (std::vector<bool>{false, false, false, true, true, false, false, false, false, false, false, false}));
  EXPECT_EQ(gate->tunnelErrmResourceReqSm(), requester);
  sw.expect(R"(
    sim/resourceTable: {entry: {"appIdDuveMivoTunnel,1793,0": null}}
    sim/multicast: {group: {1: null}})");
  // The second start finds the requester in place and gets 0x30000 again, since the entry was
  // released by the stop.
  runnable(true);
  EXPECT_EQ(gate->tunnelErrmResourceReqSm(), requester);
  sw.expect(R"(sim/multicast: {group: {1: {member: [{intf: L3Flood1, vlan: 0x30000}]}}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
