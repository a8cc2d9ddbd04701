#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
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
    inputs.helperStatus = helperStatus;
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
  const Pelto::Ptr<TapAggHelperStatus> helperStatus = std::make_shared<TapAggHelperStatus>();
  TapAggShowHelper::Inputs inputs;
};

TEST_F(TapAggShowHelperTest, PrintsToolGroupsInEveryModeButJericho2) {
  const auto component = [&](U16 id, U32 group, const std::vector<IntfId>& members, ReplicationMode mode) {
    const auto comp = std::make_shared<ToolGroupComponent>(McastComponentId(id), smcd, nullptr, helperStatus);
    comp->mcastGroupIdIs(MulticastId(group));
    comp->requestReplicationModeIs(mode);
    for (const IntfId member : members) {
      comp->memberPort()->intfIs(member, true);
    }
    return comp;
  };
  const auto port = ToolGroup::ToolGroupIs("gr_Ethernet1", GroupId(5));
  port->componentIs(compTypeRegular, component(0, 7, {eth(3), eth(2)}, replicationIngress_));
  const auto policy = ToolGroup::ToolGroupIs("grpmap%P%C", GroupId(6));
  policy->componentIs(compTypeEgressTruncation, component(1, 8, {eth(4)}, replicationDefaultWithIngressSync_));
  policy->componentIs(compTypeNotEgressTruncation, component(2, 9, {eth(5)}, replicationDefault_));
  helperStatus->toolGroupIs(policy);
  helperStatus->toolGroupIs(port);
  policyMaps->intfIs(eth(1), "P");
  trafficPolicies->intfIs(eth(6), "P");
  outlifIs(6);

  const std::string groups =
      "5;gr_Ethernet1;7;4;1;65535;0;65535;0;4294967295;Ethernet2,Ethernet3,;;;;\n"
      "6;grpmap%P%C;65535;0;0;8;0;9;0;1006;;Ethernet4,;Ethernet5,;Ethernet1,;\n"
      "------\n"
      "------\n";
  for (const FapType mode : {fapTypeJericho, fapTypeJericho3, fapTypeUnknown}) {
    duveStatus->oldestFapInSystemIs(mode);
    EXPECT_EQ(dump(), groups) << mode;
  }
  duveStatus->oldestFapInSystemIs(fapTypeJericho2);
  EXPECT_EQ(dump(), "------\n------\n");
}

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
