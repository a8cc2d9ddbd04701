#include "DuveMivo/tap/show/TapAggShowHelper.h"
#include "platform/statedb/AgentCommand.h"
#include "tests/DuveMivo/tap/TapModel.h"

namespace Hardware::Duve::Mivo {
namespace {

class TapAggShowHelperTest : public TapModelTest {
 protected:
  TapAggShowHelperTest() {
    duveStatus->oldestFapInSystemIs(fapTypeJericho2);
    inputs.smcd = smcd;
    inputs.tapAggIntfConfig = policyMaps;
    inputs.tapAggIvrelIntfConfig = trafficPolicies;
    inputs.fwdInfo = fwdInfo;
    inputs.mcastConfig = mcastConfig;
  }

  std::string dump() const {
    const Agent::CommandChannel channel;
    TapAggShowHelper(inputs).showTapAgg(channel.socket());
    return channel.answer();
  }

  const Pelto::Ptr<PolicyMap::IntfConfig> policyMaps = std::make_shared<PolicyMap::IntfConfig>();
  const Pelto::Ptr<PolicyMap::IntfConfig> trafficPolicies = std::make_shared<PolicyMap::IntfConfig>();
  const Pelto::Ptr<Multicast::Group::Config> mcastConfig = std::make_shared<Multicast::Group::Config>();
  TapAggShowHelper::Inputs inputs;
};

TEST_F(TapAggShowHelperTest, PrintsComponentsWithTheirActionSetsAndLags) {
  toolGroupIs("g", {eth(10), eth(2)});
  policyMaps->intfIs(eth(1), "P");
  policyMaps->intfIs(eth(7), "P2");
  trafficPolicies->intfIs(eth(5), "P");
  trafficPolicies->intfIs(eth(6), "P");
  componentIs({.destination = {"Ethernet3", "g", "missing"}}, 1)->source.assign({"Ethernet1", "grpmap%P%C"});
  componentIs({.destination = {"g"},
               .actionSetProperties = {{"grasetTP%P%C%A", {.destination = {"Ethernet4"}}}, {"grasetTP%P%C%B", {}}}},
              2)
      ->sourceIs("grivrel%P%C");
  fwdInfo->actionSetGroupIdIs("grasetTP%P%C%A", 3);
  outlifIs(2);
  outlifIs(3);
  mivoStatus->destinationIs(GroupId(2))->destinationIs({DestinationId::idTypeMulticast, 77});
  mcastConfig->requestIs({Multicast::Group::McastGroupKind::tapAgg, 2})->featureFlagIs(1);
  smcd->lagToPortIs(lag)->port.assign({eth(7), eth(8)});
  smcd->lagToPortIs(IntfId("Port-Channel2"));

  EXPECT_EQ(dump(),
            "1;65535;0;0;4294967295;Ethernet3,Ethernet2,Ethernet10,;grpmap%P%C,;Ethernet1,Ethernet1,;\n"
            "2;77;4;1;1002;Ethernet2,Ethernet10,;grivrel%P%C,;Ethernet5,Ethernet6,;\n"
            "3;77;4;1;1003;Ethernet4,;grasetTP%P%C%A;Ethernet5,Ethernet6,;\n"
            "0;77;4;1;4294967295;;grasetTP%P%C%B;Ethernet5,Ethernet6,;\n"
            "------\n"
            "Port-Channel1:Ethernet7,Ethernet8,\n"
            "Port-Channel2:\n"
            "------\n");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
