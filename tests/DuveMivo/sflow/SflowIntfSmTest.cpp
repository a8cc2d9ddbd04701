#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/entities/DuveTunnel.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

/// sFlow on one FAP with a LAG, whose sub-interface the accelerator samples while it can run.
class SflowIntfSmTest : public testing::Test {
 protected:
  SflowIntfSmTest() {
    sw.start(R"(
      sim/lag: {member: {Port-Channel5: [Ethernet2, Ethernet3]}}
      hardware/sflowAccel/runnability: {runnable: true}
      sflow/hwconfigdir/sflow:
        enabled: true
        sampleRate: 1000
        runIntf: {Port-Channel5.20: 2, Port-Channel5.30: 2}
      sflow/runintfs/requestorintfs:
        requestorIntfToIntfMapping: {Port-Channel5: {intf: [Port-Channel5.20, Port-Channel5.30]}})");
  }

  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  std::set<IntfId> acceleratedSubIntfs() {
    const auto set = agent().sflowAccelLagToSubIntfsMap()->lagIntfToSubIntf(IntfId("Port-Channel5"));
    return set ? set->intf() : std::set<IntfId>();
  }

  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-3}]"};
};

// One put into its LAG's set while the accelerator ran leaves the set when it is unconfigured, whichever path serves
// it by then, and the LAG's entry goes with its last sub-interface.
TEST_F(SflowIntfSmTest, ASubInterfaceLeavesItsLagsSetWhereverItWasPut) {
  EXPECT_EQ(acceleratedSubIntfs(), (std::set{IntfId("Port-Channel5.20"), IntfId("Port-Channel5.30")}));
  sw.patch("{hardware/sflowAccel/runnability: {runnable: false}}");
  sw.expect("{hardware/duve/sflow/sflowSubIntfStatCodeMap: {subintfToHwSnifCode: {Port-Channel5.20: 1}}}");

  sw.patch(R"({sflow/runintfs/requestorintfs: {requestorIntfToIntfMapping: {Port-Channel5: {intf: [Port-Channel5.30]}}},
               sflow/hwconfigdir/sflow: {runIntf: {Port-Channel5.20: null}}})");
  EXPECT_EQ(acceleratedSubIntfs(), std::set{IntfId("Port-Channel5.30")});
  sw.expect("{hardware/duve/sflow/sflowSubIntfStatCodeMap: {subintfToHwSnifCode: {Port-Channel5.20: null}}}");

  sw.patch(R"({sflow/runintfs/requestorintfs: {requestorIntfToIntfMapping: {Port-Channel5: null}},
               sflow/hwconfigdir/sflow: {runIntf: {Port-Channel5.30: null}}})");
  EXPECT_FALSE(agent().sflowAccelLagToSubIntfsMap()->lagIntfToSubIntfHas(IntfId("Port-Channel5")));
}

/// Filtered sampling across restarts of the agent, watched from outside it.
class FilteredSamplingRestartTest : public testing::TestWithParam<const char*> {
 protected:
  TestSwitch sw{"[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-3}]"};
};

// The requests that the configuration still justifies stand throughout; the others go once the new agent is ready.
TEST_P(FilteredSamplingRestartTest, DeletesNoJustifiedRequest) {
  sw.start(R"(
    sflow/hwconfigdir/sflow: {enabled: true, sampleRate: 1000, runIntf: {Ethernet1: 1, Ethernet2: 1}}
    interface/status/subintf: {intfStatus: {Ethernet1.10: {operStatus: 1}}})");
  sw.expect(R"({hardware/duve/tunnel/intfLifFeature/config/DuveMivo:
                 {request: {"Ethernet1,0,34": {}, "Ethernet1.10,0,34": {}, "Ethernet2,1,34": {}}}})");
  const auto requests =
      sw.entity<DuveTunnel::InLifFeatureRequestDir>("hardware/duve/tunnel/intfLifFeature/config/DuveMivo");
  std::vector<std::string> deleted;
  Qel::Reactor watcher;
  watcher.watch(requests->request, [&](const DuveTunnel::InLifFeatureKey& key) {
    if (!requests->requestHas(key)) {
      deleted.push_back(Qel::valueToString(key));
    }
  });
  sw.restart(Qel::format("{{sim/process: {{yield: {}}}, sflow/hwconfigdir/sflow: {{runIntf: {{Ethernet2: null}}}}}}",
                         GetParam()));
  EXPECT_EQ(deleted, std::vector<std::string>{"(Ethernet2, 1, 34)"});
  sw.expect(R"({hardware/duve/tunnel/intfLifFeature/config/DuveMivo:
                 {request: {"Ethernet1,0,34": {}, "Ethernet1.10,0,34": {}, "Ethernet2,1,34": null}}})");
}

INSTANTIATE_TEST_SUITE_P(Yielding, FilteredSamplingRestartTest, testing::Values("never", "always"));

}  // namespace
}  // namespace Hardware::Duve::Mivo
