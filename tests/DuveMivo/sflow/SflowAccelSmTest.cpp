#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelPPLagSm.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Dir.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// The gate on the switch's egress-resource and multicast services, with FAP 0 active in slot 1 and its flood port
/// L3Flood1 on core 0; VRF default sends from 10.1.1.1 to c1, 10.0.0.8:6343, through VLAN 120.
class SflowAccelSmTest : public testing::Test {
 protected:
  SflowAccelSmTest() {
    sw.patch(R"(
      hardware/duve/system/status/duve: {sliceId: {1: Linecard1}, slotInfo: {Linecard1: {firstFapId: 0, numFaps: 1}}}
      hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}
      ip/status: {vrfVlan: {default: {vlanId: 120}}}
      sflow/status:
        sflowVrfStatus:
          default: {sendingSflowDatagrams: true, srcIpAddr: 10.1.1.1, collectorIpAndPort: {c1: {ip: 10.0.0.8, port: 6343}}})");
    const Vorin::IntfId flood("L3Flood1");
    smcd->intfIdToFapPortIs(flood, PortMap{FapId(0), FapPortId(1), LocalCoreId(0)});
    smcd->intfIdToCoreMapIs(flood, CoreMap{FapId(0), LocalCoreId(0)});
    smcd->activeFapIdIs(FapId(0));
  }

  void start(Pelto::Ptr<Asic::OrderedTableInterface> orderedTable = nullptr) {
    gate = std::make_shared<SflowAccelRunnabilitySm>(SflowAccelRunnabilitySm::Inputs{
        .smcd = smcd,
        .sflowConfig = sw.entity<Sflow::Config>("sflow/config"),
        .sflowStatus = sw.entity<Sflow::Status>("sflow/status"),
        .sflowAccelPPConfigSmHwConfig = std::make_shared<Sflow::HwConfig>("sflowAccelPPConfigSmHwConfig"),
        .sflowPPConfig = sw.entity<SflowAccelPPConfig>("hardware/duve/sflowAccel/sflowPPConfig"),
        .eedbSflowAccelConfig = eedbConfig,
        .eedbSflowAccelStatus = sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo"),
        .sflowAccelFcFeatureConfig =
            sw.entity<Nox::FlexCounter::FeatureConfigDir>("flexCounter/featureConfigDir/duveMivo"),
        .sflowAccelFcFeatureStatusDir = sw.entity<Qel::Dir>("flexCounter/featureStatusDir"),
        .sflowAccelResourceMgrConfig = resMgrConfig,
        .ipStatus = sw.entity<Ip::Status>("ip/status"),
        .ip6Status = sw.entity<Ip6::Status>("ip6/status"),
        .sflowAccelRunnability = sw.entity<SflowAccel::Runnability>("hardware/sflowAccel/runnability"),
        .sflowAccelStatus = sw.entity<SflowAccel::Status>("hardware/sflowAccel/status/duve"),
        .sflowPPMapping = sw.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping"),
        .mcastConfig = mcastConfig,
        .mcastStatus = sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status"),
        .pinfoLlrConfig = std::make_shared<PinfoLlrConfig>("pinfoLlrConfig"),
        .sflowSubIntfStatCodeMap = sw.entity<SflowSubIntfStatCodeMap>("hardware/duve/sflow/sflowSubIntfStatCodeMap"),
        .sflowAccelLagToSubIntfsMap = std::make_shared<SflowAccelLagIntfMapping>("lagSubIntfs"),
        .duveMivoOrderedTableIntf = orderedTable,
        .sflowAccelCapabilities = sw.entity<SflowAccel::Capabilities>("hardware/sflowAccel/capabilities")});
    sw.wait(0);
  }

  void runnable(bool on) { sw.patch(Qel::format("hardware/sflowAccel/runnability: {{runnable: {}}}", on)); }

  /// Whether each machine of the gate exists, in the order they are made.
  std::vector<bool> machines() const {
    return {gate->vrfVlanSelectorSm.filled(), gate->sflowAccelPPLagSm.filled(), gate->sflowAccelCollectorSm.filled(),
            gate->sflowAccelMultiCollectorSm.filled(), gate->sflowAccelInactiveFeatureSm.filled()};
  }

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  Pelto::Ptr<EedbConfig> eedbConfig = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo");
  Pelto::Ptr<Multicast::Group::Config> mcastConfig =
      sw.entity<Multicast::Group::Config>("hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig");
  Pelto::Ptr<SflowAccelResourceMgrConfig> resMgrConfig =
      std::make_shared<SflowAccelResourceMgrConfig>("sflowAccelResMgrConfig");
  Pelto::Ptr<SflowAccelRunnabilitySm> gate;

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

TEST_F(SflowAccelSmTest, AStoppedGateWithdrawsWhatAnEarlierRunLeft) {
  const auto client = eedbConfig->clientIs("sflowAccel");
  client->tunnelOutlifRequestIs({.dstIp = *Vorin::IpGenAddr::parse("10.0.0.8"), .intf = Vorin::IntfId("L3Flood1")});
  client->sflowOutlifRequestIs({.mode = sflowModeFlowSample, .intf = Vorin::IntfId("Ethernet8")});
  sw.patch(R"(
    hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig:
      request: {"23,0": {portVlan: {"L3Flood1,0x20000": true}}, "19,1": {portVlan: {"Ethernet1,0x1000": true}}}
    flexCounter/featureConfigDir/duveMivo: {feature: {63: 1}}
    hardware/duve/sflowAccel/sflowPPMapping: {collectorVrf: default, ahsUdpSessionsMapping: {6343: 1}})");
  resMgrConfig->eventorStatusIs(FapId(0));
  start();
  EXPECT_EQ(machines(), std::vector<bool>(5, false));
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
  EXPECT_EQ(machines(), std::vector<bool>(5, true));
  sw.expect(running);
  EXPECT_EQ(resMgrConfig->sflowTrapProfile(FapId(0)), (SflowTrapProfile{.mcastId = MulticastId(1), .ipVersion = IPv4}));
  EXPECT_TRUE(gate->sflowAccelPPStatus()->sflowAccelPPStatusHas(FapId(0)));

  runnable(false);
  EXPECT_EQ(machines(), std::vector<bool>(5, false));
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
  EXPECT_EQ(machines(), std::vector<bool>(5, true));
  EXPECT_EQ(gate->lagMapping(), lagMapping);
  sw.expect(running);
}

TEST_F(SflowAccelSmTest, TheLagProfilesOfAnEarlierStartDoNotOutliveIt) {
  runnable(true);
  start();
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

TEST_F(SflowAccelSmTest, InTheFppModeTheAgentsOwnRequestersAnswerAndOutliveAStop) {
  sw.patch("hardware/duve/system/status/duve: {fapRevMajor: {11: 4}}");
  runnable(true);
  start(Asic::OrderedTableInterface::get("AsicResourceMgrDuve"));
  EXPECT_TRUE(gate->sflowAccelErrmResourceReqSm.filled());
  EXPECT_TRUE(gate->tunnelErrmResourceReqSm.filled());
  EXPECT_EQ(gate->tunnelErrmResourceReqStatus()->name(), "sflowAccel");
  EXPECT_EQ(gate->tunnelErrmResourceReqStatus()->tunnelOutlif.size(), 1U);
  sw.expect(R"(
    hardware/duve/l3/egressResource/status/duvemivo: {client: {sflowAccel: null}}
    sim/resourceTable: {entry: {"appIdDuveMivoTunnel,1793,0": {outlif: 0x30000}}}
    sim/multicast: {group: {1: {kind: 23, index: 0, member: [{intf: L3Flood1, vlan: 0x30000}]}}})");

  // The stop withdraws the request while its requester listens, so the entry goes back.
  const auto requester = gate->tunnelErrmResourceReqSm();
  runnable(false);
  EXPECT_EQ(gate->tunnelErrmResourceReqSm(), requester);
  sw.expect(R"(
    sim/resourceTable: {entry: {"appIdDuveMivoTunnel,1793,0": null}}
    sim/multicast: {group: {1: null}})");
  runnable(true);
  EXPECT_EQ(gate->tunnelErrmResourceReqSm(), requester);
  sw.expect(R"(sim/multicast: {group: {1: {member: [{intf: L3Flood1, vlan: 0x30000}]}}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
