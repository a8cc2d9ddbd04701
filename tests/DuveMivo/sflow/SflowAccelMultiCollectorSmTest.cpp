/*
 * Follows collectors from the collector table to the trap profiles of the FAPs that sample for
 * them. For each FAP of an enabled slot the machine requests a tunnel outlif per collector on the
 * FAP's flood port, using a session shared by all collectors of the same UDP port. The outlifs
 * become the members of one multicast group per FAP, and a successful group answer yields the trap
 * profile and marks the FAP in the status. Tests change the inputs, before or after start(), and
 * read the requests, groups and sessions back as short lines or maps.
 */
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowAccelMultiCollectorSm.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/SflowAccel.h"
#include "platform/framework/Log.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Lines = std::vector<std::string>;

/// The machine against the switch's egress-resource and multicast services. FAPs 0 and 1 are active, each with its
/// flood port on core 0 (FAP 1 also has one on core 1); slot 1 holds FAP 0, slot 2 FAP 1. The collectors are written
/// as the collector machine would write them.
class SflowAccelMultiCollectorSmTest : public testing::Test {
 protected:
  SflowAccelMultiCollectorSmTest() {
    // Enabling is done by slot number, and these two maps lead from a slot to its FAPs: slot 2 is
    // Linecard2, whose range starts at FAP 1 and holds one FAP.
    sw.patch(R"(
      hardware/duve/system/status/duve:
        sliceId: {1: Linecard1, 2: Linecard2}
        slotInfo: {Linecard1: {firstFapId: 0, numFaps: 1}, Linecard2: {firstFapId: 1, numFaps: 1}})");
    port("L3Flood1", 0, 0);
    // Ethernet1 and L3Flood2 are there to be passed over: the first shares FAP 0's core 0 but is
    // no flood port, the second is a flood port on the wrong core. Requests are expected on
    // L3Flood1 and L3Flood3 only.
    port("Ethernet1", 0, 0);
    port("L3Flood2", 1, 1);
    port("L3Flood3", 1, 0);
    smcd->activeFapIdIs(FapId(0));
    smcd->activeFapIdIs(FapId(1));
    messages = Qel::syslog().onEvent([this](const Qel::LogMessage& message) { logged.push_back(message.text); });
  }

  void port(const char* name, U16 fap, U8 core) {
    // Writes the two port maps and nothing more. A test that moves a port while the machine runs
    // calls handlePortMapVersion() itself afterwards.
    const Vorin::IntfId intf(name);
    smcd->intfIdToFapPortIs(intf, PortMap{FapId(fap), FapPortId(1), LocalCoreId(core)});
    smcd->intfIdToCoreMapIs(intf, CoreMap{FapId(fap), LocalCoreId(core)});
  }

  void start() {
    sm = std::make_shared<SflowAccelMultiCollectorSm>(
        smcd, sw.entity<SflowAccelPPConfig>("hardware/duve/sflowAccel/sflowPPConfig"), ppMapping,
        sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo"),
        sw.entity<EedbStatus>("hardware/duve/l3/egressResource/status/duvemivo"), resMgrConfig, mcastConfig,
        sw.entity<Multicast::Group::Status>("hardware/duve/mcastGroup/status"), ppStatus, info, nullptr,
        sw.entity<SflowAccel::Status>("hardware/sflowAccel/status/duve"));
    sw.wait(0);
  }

  void collectorIs(const std::string& ip, U16 port, const std::string& vrf = "default") {
    // The VRF is the value and the rest is the key, so a second call with the same address and
    // port but another VRF changes the collector instead of adding one.
    info->collectorInfoIs(collector(ip, port), L3::VrfName(vrf));
    sw.wait(0);
  }
  void collectorDel(const std::string& ip, U16 port) {
    info->collectorInfoDel(collector(ip, port));
    sw.wait(0);
  }
  static CollectorInfo collector(const std::string& ip, U16 port) {
    return {.dstIp = *Vorin::IpGenAddr::parse(ip),
            .srcIp = *Vorin::IpGenAddr::parse("10.1.1.1"),
            .port = port,
            .vlanId = Bridging::VlanId(120)};
  }

  /// "collector intf session" for each tunnel request.
  Lines requests() {
    Lines result;
    // Looks the client up and uses it at once, so it has to exist already; the tests call this
    // only after start().
    const auto client = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo")->client("sflowAccel");
    for (const TunnelAttrKey& key : client->tunnelOutlifRequest) {
      result.push_back(Qel::format("{} {} {}", key.dstIp, key.intf, key.ahsUdpSession));
    }
    return result;
  }

  /// "FAP: member/outlif ..." for each collector group request.
  Lines groups() const {
    Lines result;
    // A FAP without a group request gets no line, so an empty result means that no FAP has a
    // group.
    for (const auto& [key, request] : mcastConfig->request) {
      std::string line = Qel::format("{}:", key.index);
      for (const auto& [member, on] : request->portVlan) {
        // The member's vlan field carries the outlif here, hence the hexadecimal print.
        line += Qel::format(" {}/{:#x}", member.intf, member.vlan);
      }
      result.push_back(line);
    }
    return result;
  }

  std::map<U16, U8> sessions() const { return ppMapping->ahsUdpSessionsMapping(); }

  TestSwitch sw{"[]"};
  AgentBase::Process process;
  Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", sw.entity<Status>(statusPath), nullptr);
  Pelto::Ptr<SflowAccelPPMapping> ppMapping = sw.entity<SflowAccelPPMapping>("hardware/duve/sflowAccel/sflowPPMapping");
  Pelto::Ptr<Multicast::Group::Config> mcastConfig =
      sw.entity<Multicast::Group::Config>("hardware/duve/mcastGroup/config/DuveMivoSflowAccel/ClientConfig");
  Pelto::Ptr<SflowAccelResourceMgrConfig> resMgrConfig =
      std::make_shared<SflowAccelResourceMgrConfig>("sflowAccelResMgrConfig");
  Pelto::Ptr<SflowAccelPPStatus> ppStatus = std::make_shared<SflowAccelPPStatus>("sflowAccelPPStatus");
  Pelto::Ptr<SflowCollectorInfo> info = std::make_shared<SflowCollectorInfo>();
  // Declared before the subscription whose callback appends to it, so the callback is gone before
  // the vector is.
  std::vector<std::string> logged;
  Pelto::Subscription messages;
  Pelto::Ptr<SflowAccelMultiCollectorSm> sm;
};

TEST_F(SflowAccelMultiCollectorSmTest, GivesEachFapAGroupOfItsCollectorsOutlifs) {
  sw.patch("hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1, 2]}");
  start();
  // Both slots are enabled, but without a collector there is nothing to put in a group and none is
  // requested.
  EXPECT_EQ(groups(), Lines{});

  collectorIs("10.0.0.8", 6343);
  EXPECT_EQ(sessions(), (std::map<U16, U8>{{6343, 1}}));
  EXPECT_EQ(requests(), (Lines{"10.0.0.8 L3Flood1 1", "10.0.0.8 L3Flood3 1"}));
  EXPECT_EQ(groups(), (Lines{"0: L3Flood1/0x20000", "1: L3Flood3/0x20001"}));
  EXPECT_EQ(mcastConfig->request(SflowAccelMultiCollectorSm::collectorGroupKey(FapId(0)))->requestId(), 1U);
  // The answer is filed under the group's kind and index, "23,0" for FAP 0, and repeats request id
  // 1, the number the request itself carries.
  sw.expect(R"(
    sim/multicast: {group: {1: {kind: 23, index: 0, member: [{intf: L3Flood1, vlan: 0x20000}]}}}
    hardware/duve/mcastGroup/status: {response: {"23,0": {success: true, multicastId: 1, requestId: 1}}})");
  EXPECT_EQ(resMgrConfig->sflowTrapProfile(FapId(0)), (SflowTrapProfile{.mcastId = MulticastId(1), .ipVersion = IPv4}));
  EXPECT_EQ(resMgrConfig->sflowTrapProfile(FapId(1)).mcastId, MulticastId(2));
  EXPECT_EQ(ppStatus->sflowAccelPPStatus.keys(), (std::vector<FapId>{FapId(0), FapId(1)}));

  // The same UDP port again, so no new session is needed. Each FAP asks for one more outlif,
  // 0x20002 for FAP 0 and 0x20003 for FAP 1, and the changed member list raises the group's
  // request id from 1 to 2.
  collectorIs("10.0.0.9", 6343);
  EXPECT_EQ(groups(), (Lines{"0: L3Flood1/0x20000 L3Flood1/0x20002", "1: L3Flood3/0x20001 L3Flood3/0x20003"}));
  EXPECT_EQ(mcastConfig->request(SflowAccelMultiCollectorSm::collectorGroupKey(FapId(0)))->requestId(), 2U);

  // A failed answer takes the FAP out until its group is answered again.
  sw.patch("sim/multicast: {fail: true}");
  // The removal shortens the groups of both FAPs, so both are asked for again and both are
  // refused. That is why the two key lists below are empty and not just one entry shorter.
  collectorDel("10.0.0.9", 6343);
  EXPECT_EQ(resMgrConfig->sflowTrapProfile.keys(), std::vector<FapId>{});
  EXPECT_EQ(ppStatus->sflowAccelPPStatus.keys(), std::vector<FapId>{});

  // The last collector takes the groups, and then the trap profiles, with it; its session is freed last.
  sw.patch("sim/multicast: {fail: false}");
  collectorDel("10.0.0.8", 6343);
  EXPECT_EQ(requests(), Lines{});
  EXPECT_EQ(groups(), Lines{});
  EXPECT_EQ(sessions(), (std::map<U16, U8>{}));
  sw.expect("sim/multicast: {group: {1: null, 2: null}}");
}

TEST_F(SflowAccelMultiCollectorSmTest, SharesSevenUdpSessionsAmongTheCollectorPorts) {
  // With one slot enabled each served collector makes exactly one request, so the sizes checked
  // below count collectors.
  sw.patch("hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}");
  start();
  for (U16 port = 6343; port <= 6349; ++port) {
    collectorIs(Qel::format("10.0.0.{}", port - 6343 + 8), port);
  }
  EXPECT_EQ(sessions(),
            (std::map<U16, U8>{{6343, 1}, {6344, 2}, {6345, 3}, {6346, 4}, {6347, 5}, {6348, 6}, {6349, 7}}));

  // An eighth port waits without a request, and says why at each attempt.
  collectorIs("10.0.0.15", 6350);
  // The same collector in another VRF counts as a new attempt. It is refused and logged again,
  // this time naming the new VRF.
  collectorIs("10.0.0.15", 6350, "red");
  EXPECT_EQ(requests().size(), 7U);
  const auto limit = [](const char* vrf) {
    return Qel::format(
        "Sflow collector 10.0.0.15 in VRF {} is inactive, because it exceeds the maximum supported "
        "number of unique UDP ports 7.",
        vrf);
  };
  EXPECT_EQ(logged, (std::vector<std::string>{limit("default"), limit("red")}));
  sw.expect(R"(hardware/sflowAccel/status/duve: {collectorStatus: {red: {ip4Collectors: {"10.0.0.15,6350": 3}}}})");

  // A collector of a served port is served; one that changes VRF holds its one reference still.
  collectorIs("10.0.0.20", 6343);
  collectorIs("10.0.0.20", 6343, "red");
  EXPECT_EQ(requests().size(), 8U);
  collectorDel("10.0.0.20", 6343);
  collectorDel("10.0.0.8", 6343);
  EXPECT_FALSE(ppMapping->ahsUdpSessionsMappingHas(6343));

  // The freed session goes to the next collector that asks, and stays with it when the refused one goes.
  collectorIs("10.0.0.16", 6350);
  EXPECT_EQ(ppMapping->ahsUdpSessionsMapping(6350), 1);
  collectorDel("10.0.0.15", 6350);
  EXPECT_EQ(ppMapping->ahsUdpSessionsMapping(6350), 1);
  EXPECT_EQ(requests().back(), "10.0.0.16 L3Flood1 1");
}

TEST_F(SflowAccelMultiCollectorSmTest, OnlyTheFapsOfEnabledSlotsAreAskedFor) {
  sw.patch("hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}");
  // Written before the machine exists, so the request expected after start() comes from the
  // collectors it finds at that moment.
  collectorIs("10.0.0.8", 6343);
  start();
  EXPECT_EQ(requests(), Lines{"10.0.0.8 L3Flood1 1"});
  // A port-map change walks every active FAP, FAP 1 too, whose slot stays off.
  sm->handlePortMapVersion();
  sw.wait(0);
  EXPECT_EQ(requests(), Lines{"10.0.0.8 L3Flood1 1"});
  EXPECT_EQ(groups(), Lines{"0: L3Flood1/0x20000"});

  sw.patch("hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1, 2]}");
  // Enabling the slot brings in FAP 1 for a collector that is already known, while FAP 0 keeps its
  // request and its outlif 0x20000.
  EXPECT_EQ(requests(), (Lines{"10.0.0.8 L3Flood1 1", "10.0.0.8 L3Flood3 1"}));
  EXPECT_EQ(groups(), (Lines{"0: L3Flood1/0x20000", "1: L3Flood3/0x20001"}));

  // A removed collector leaves every FAP.
  collectorDel("10.0.0.8", 6343);
  EXPECT_EQ(requests(), Lines{});
  EXPECT_EQ(groups(), Lines{});
}

TEST_F(SflowAccelMultiCollectorSmTest, AStartKeepsTheSessionsOfThePortsStillInUse) {
  sw.patch(R"(
    hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}
    hardware/duve/sflowAccel/sflowPPMapping: {ahsUdpSessionsMapping: {6343: 3, 7000: 5}})");
  // A request of an earlier run for a collector that is gone.
  const auto client = sw.entity<EedbConfig>("hardware/duve/l3/egressResource/config/duvemivo")->clientIs("sflowAccel");
  client->tunnelOutlifRequestIs({.dstIp = *Vorin::IpGenAddr::parse("10.0.0.9"), .intf = Vorin::IntfId("L3Flood1")});
  collectorIs("10.0.0.8", 6343);
  collectorIs("10.0.0.10", 5000);
  collectorIs("10.0.0.11", 6343);
  start();
  // Port 6343 keeps session 3 from the stored mapping, although counting afresh would have given
  // it 1. Port 7000 has no collector any more and loses session 5, and the new port 5000 takes 1,
  // the lowest free.
  EXPECT_EQ(sessions(), (std::map<U16, U8>{{5000, 1}, {6343, 3}}));
  EXPECT_EQ(requests(), (Lines{"10.0.0.8 L3Flood1 3", "10.0.0.10 L3Flood1 1", "10.0.0.11 L3Flood1 3"}));

  // Both collectors of 6343 hold a reference.
  collectorDel("10.0.0.8", 6343);
  EXPECT_EQ(ppMapping->ahsUdpSessionsMapping(6343), 3);
  collectorDel("10.0.0.11", 6343);
  EXPECT_FALSE(ppMapping->ahsUdpSessionsMappingHas(6343));
}

TEST_F(SflowAccelMultiCollectorSmTest, AFapWhoseFloodPortMovesGivesUpTheOldPortsOutlifs) {
  sw.patch("hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1]}");
  start();
  collectorIs("10.0.0.8", 6343);
  EXPECT_EQ(requests(), (Lines{"10.0.0.8 L3Flood1 1"}));

  // L3Flood1 moves to core 1 and L3Flood4 takes its place on core 0.
  port("L3Flood1", 0, 1);
  port("L3Flood4", 0, 0);
  sm->handlePortMapVersion();
  sw.wait(0);
  // The session stays 1 because the collector and its UDP port have not changed; only the
  // interface differs. The group holds the new port alone, with 0x20000, the number the old port's
  // request gave back.
  EXPECT_EQ(requests(), (Lines{"10.0.0.8 L3Flood4 1"}));
  EXPECT_EQ(groups(), (Lines{"0: L3Flood4/0x20000"}));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
