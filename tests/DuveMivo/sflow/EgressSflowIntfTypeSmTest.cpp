#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/EgressSflowIntfTypeSm.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

/// The interface-type machine by itself, as the agent makes it (synchronous), over a LAG Port-Channel1 of Ethernet1,
/// whose sub-interface Port-Channel1.10 is sampled on egress beside the port Ethernet2.
class EgressSflowIntfTypeSmTest : public ProcessTest {
 protected:
  EgressSflowIntfTypeSmTest() {
    smcd->lagToPortIs(IntfId("Port-Channel1"))->portIs(IntfId("Ethernet1"));
    smcd->portToLagIs(IntfId("Ethernet1"), IntfId("Port-Channel1"));
    hwConfig->runEgressIntfIs(IntfId("Ethernet2"), true);
    hwConfig->runEgressIntfIs(IntfId("Port-Channel1.10"), true);
    intfStatus->egressActiveSubIntfMemberIs(IntfId("Ethernet1"));
  }

  void start(Oyx::RunMode mode = Oyx::RunMode::byDefault) {
    sm = std::make_shared<EgressSflowIntfTypeSm>(
        EgressSflowIntfTypeSm::Inputs{
            .smcd = smcd, .sflowHwConfig = hwConfig, .sflowConfig = typeConfig, .sflowIntfStatus = intfStatus},
        Oyx::SmControl{.runMode = mode});
  }

  const Pelto::Ptr<DuveMivoCommonData> smcd =
      std::make_shared<DuveMivoCommonData>("smcd", std::make_shared<Status>(), nullptr);
  const Pelto::Ptr<Sflow::HwConfig> hwConfig = std::make_shared<Sflow::HwConfig>("egressSflowSmHwConfig");
  const Pelto::Ptr<EgressSflowTypeConfig> typeConfig = std::make_shared<EgressSflowTypeConfig>();
  const Pelto::Ptr<SflowIntfStatus> intfStatus = std::make_shared<SflowIntfStatus>("intfStatus");
  Pelto::Ptr<EgressSflowIntfTypeSm> sm;
};

// The local collection hangs from the machine's own store, so its walks go through two reactors, and only the walks of
// the four inputs' collections report where they stand.
TEST_F(EgressSflowIntfTypeSmTest, WalksItsLocalCollectionThroughItsStore) {
  const TraceCapture traces("EgressSflowIntfTypeSm/9");
  start();
  ASSERT_TRUE(sm->ready());
  EXPECT_EQ(typeConfig->sflowType(),
            (std::map<IntfId, EgressSflowType>{{IntfId("Ethernet2"), egressSflowPerPort},
                                               {IntfId("Port-Channel1"), egressSflowPerSubIntf}}));
  EXPECT_EQ(intfStatus->egressActiveSubIntfId(), std::set{IntfId("Port-Channel1.10")});

  // Scans 1 and 6 of the store's reactor, in both passes; the set is still empty when they walk it.
  EXPECT_EQ(traces.count("PhyIntfToSubIntfsSm1 initial scan, and parent scan, complete."), 2U);
  EXPECT_EQ(traces.count("PhyIntfToSubIntfsSm2 initial scan complete. Processed 0 children. "), 2U);
  EXPECT_EQ(traces.count("PhyIntfToSubIntfsSm1 scan, and parent scan, complete."), 2U);
  EXPECT_EQ(traces.count("PhyIntfToSubIntfsSm2 scan complete. Processed 0 children. "), 2U);
  // Scans 0, 2, 3, 4 and 5, twice each.
  EXPECT_EQ(traces.count(" scan complete: false resumed: false scan: false"), 10U);
}

// After a restart, with tasks that yield at every element: what an earlier run left and no stage writes again goes.
TEST_F(EgressSflowIntfTypeSmTest, AYieldingRestartKeepsWhatItWritesAgainAndDeletesTheRest) {
  typeConfig->sflowTypeIs(IntfId("Ethernet2"), egressSflowPerSubIntf);
  typeConfig->sflowTypeIs(IntfId("Ethernet5"), egressSflowPerPort);
  intfStatus->egressActiveSubIntfIdIs(IntfId("Port-Channel1.10"));
  intfStatus->egressActiveSubIntfIdIs(IntfId("Port-Channel1.20"));
  Ruk::TaskSchedulerRoot::findOrCreateScheduler()->yieldPolicyIs([] { return true; });
  start(Oyx::RunMode::asynchronous);
  EXPECT_FALSE(sm->ready());
  loop.settle();
  ASSERT_TRUE(sm->idle());
  EXPECT_EQ(typeConfig->sflowType(),
            (std::map<IntfId, EgressSflowType>{{IntfId("Ethernet2"), egressSflowPerPort},
                                               {IntfId("Port-Channel1"), egressSflowPerSubIntf}}));
  EXPECT_EQ(intfStatus->egressActiveSubIntfId(), std::set{IntfId("Port-Channel1.10")});
}

// A deletion's replay: the input status, the LAG maps (members first), the local collection (its grandchildren first)
// and then the configuration, each sampled interface leaving its parent's set before its own type.
TEST_F(EgressSflowIntfTypeSmTest, ReplaysADeletionInTheOrderOfItsReactors) {
  start();
  const TraceCapture traces("EgressSflowIntfTypeSm/7");
  sm->doDeleteAll();
  std::vector<std::string> sources;
  for (const std::string& record : traces.records) {
    if (!record.starts_with("into(")) {
      sources.push_back(record);
    }
  }
  EXPECT_EQ(sources, (std::vector<std::string>{
                         "Line 90: from( sflowIntfStatus.egressActiveSubIntfMember[] ): phyIntf=Ethernet1",
                         "Line 79: from( smcd.lagToPort[] ): lag=Port-Channel1 portList=None",
                         "Line 70: from( smcd.portToLag[] ): intf=Ethernet1 lag=none",
                         "Line 104: from( phyIntfToSubIntfs.intfMembers[].intf[] ): parentIntf=Port-Channel1 "
                         "subIntf=Port-Channel1.10",
                         "parentIntfStream = from( phyIntfToSubIntfs.intfMembers[] ): parentIntf=Port-Channel1",
                         "Line 59: merge( parentIntfStream, phyIntfStream ): intf=Port-Channel1",
                         "Line 42: from( sflowHwConfig.runEgressIntf[] ): intf=Ethernet2 exists=None",
                         "phyIntfStream = from( sflowHwConfig.runEgressIntf[] ): intf=Ethernet2",
                         "Line 59: merge( parentIntfStream, phyIntfStream ): intf=Ethernet2",
                         "Line 42: from( sflowHwConfig.runEgressIntf[] ): intf=Port-Channel1.10 exists=None",
                         "phyIntfStream = from( sflowHwConfig.runEgressIntf[] ): intf=Port-Channel1.10",
                     }));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
