#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/SflowTypes.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

const std::string twoFaps =
    "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}, {name: Fap1, chip: BCM88690_B0, ports: Ethernet9-16}]";

class TxMirroring : public testing::Test {
 protected:
  void SetUp() override {
    sw.start(
        "{mirroring/config: {session: {t: {id: 1, targetIntf: [Ethernet2], srcIntf: {Ethernet3: {direction: 2}, "
        "Ethernet11: {direction: 2}}}}}}");
    sw.wait(3);
  }
  const DuveMivoAgentSm& agentSm() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  TxMirroringResourceMgr& txMirroring() { return *agentSm().txMirroringResourceMgr(); }
  const Qel::Map<IntfId, U32>& channels() { return txMirroring().ireCtxtMapInfo()->mirrChannelMap; }

  TestSwitch sw{twoFaps};
};

// The recovery of one FAP initialises that FAP's mirroring alone, and the other FAP's ports keep their channels.
TEST_F(TxMirroring, TheRecoveryOfOneFapLeavesTheChannelsOfTheOthers) {
  ASSERT_TRUE(channels().has(IntfId("Ethernet3")));
  ASSERT_TRUE(channels().has(IntfId("Ethernet11")));
  agentSm().mirroringResourceMgrSm()->mirrorHwInit(SchanAccel::Fapmask::of(0));
  EXPECT_TRUE(channels().has(IntfId("Ethernet3")));
  EXPECT_EQ(channels()(IntfId("Ethernet11")), 33U);
  // Fap1's TX source is written again from its channel, not parked.
  txMirroring().programIreCtxMap(IntfId("Ethernet11"), IntfId());
  EXPECT_FALSE(txMirroring().pendingIreCxtIntfMapHas(IntfId("Ethernet11")));
}

// An interface parked for a port that went does not hold up those parked after it.
TEST_F(TxMirroring, ARetryPassesOverAParkedInterfaceWithoutPort) {
  txMirroring().pendingIreCxtIntfMapIs(IntfId("Ethernet0"), IntfId());
  txMirroring().pendingIreCxtIntfMapIs(IntfId("Ethernet5"), IntfId());
  sw.patch("sim/chip/Fap0/IreCtxtMap: {\"0,0,546\": null}");
  txMirroring().programPendingIntfToHardware(FapId(0));
  EXPECT_TRUE(txMirroring().pendingIreCxtIntfMapHas(IntfId("Ethernet0")));
  EXPECT_FALSE(txMirroring().pendingIreCxtIntfMapHas(IntfId("Ethernet5")));
  sw.expect("{sim/chip/Fap0/IreCtxtMap: {\"0,0,546\": {portTerminationContext: 248}}}");
}

// A rewrite of the action commands writes each FAP's TX mirror actions register once for each core, after the
// profiles, not with each profile's command; what a parity error took out of it is there again.
TEST_F(TxMirroring, ARewriteOfTheActionsWritesTheTxMirrorActionsOncePerCore) {
  sw.patch(R"({sim/chip/Fap0/TxMirrorAction: {"0,0,0": null, "1,0,0": null}})");
  {
    TraceCapture traces("MivoCmdRing/8");
    agentSm().mirroringResourceMgrSm()->doProgramActionCmds();
    sw.loop().settle();
    EXPECT_EQ(traces.count("TxMirrorActionWriteCmd Msg buf"), 4U);
  }
  sw.expect(R"({sim/chip/Fap0/TxMirrorAction: {
                  "0,0,0": {mirrorActionValid1: 1, mirrorRecycleCmd1: 1, mirrorActionValid6: 1, mirrorRecycleCmd6: 6},
                  "1,0,0": {mirrorActionValid1: 1, mirrorRecycleCmd1: 1, mirrorActionValid6: 1, mirrorRecycleCmd6: 6}}})");
}

// A start without sessions gives the ports no TX profile, whatever an earlier agent left, but for egress sFlow's 7 on a
// port whose sub-interfaces it samples: blank until egress sFlow writes it again, that port would be sampled whole.
TEST(TxMirroringStart, LeavesEgressSflowItsProfileOfAPortSampledForItsSubInterfaces) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]");
  sw.start("{sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runEgressIntf: {Ethernet3.10: true}}}");
  sw.wait(3);
  sw.patch(R"({sim/chip/Fap0/TxLlMirrorProfile: {"0,0,5": {outPortMirrorProfile: 0x249249}}})");
  TraceCapture traces("MivoCmdRing/8");
  sw.restart();
  EXPECT_EQ(traces.count("BlankPortMirrorConfig fapId:0 port:3 "), 0U);
  sw.expect(R"({sim/chip/Fap0/TxLlMirrorProfile: {"0,0,3": {outPortMirrorProfile: 0xFFFFFF}, "0,0,5": null}})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
