// What the TAP utilities answer about a tool group.

#include "tests/DuveMivo/multicast/McastModel.h"

namespace Hardware::Duve::Mivo {
namespace {

class GroupLookupsTest : public McastTest {};

TEST_F(GroupLookupsTest, ALagStandsForItsMembersAndItsDesignatedMember) {
  const IntfId lag("Port-Channel1");
  const auto group = ToolGroup::ToolGroupIs("grpmap%P%C", GroupId(4));
  group->hwLagIs(lag, eth(6));
  group->swLagIs(IntfId("Port-Channel2"), IntfId("Port-Channel2"));
  mivoStatus->toolPortIs(eth(6))->truncateIs(64);
  EXPECT_EQ(utils->getToolPortCfg(*group, lag)->truncate(), 64U);
  EXPECT_EQ(utils->getToolPortCfg(*group, IntfId("Port-Channel2")), nullptr);
  smcd->lagDestIdIs(lag,
                    {.valid = true, .isHwLag = true, .lagNumber = {LagPartition::partitionPortChannel_, LagNumber(3)}});
  EXPECT_EQ(utils->singleDestinationForGroup(*group),
            DestinationId(DestinationId::idTypeLag, 3, LagPartition::partitionPortChannel_));
  group->hwLagDelAll();
  group->toolPortIs(eth(2), true);
  EXPECT_EQ(utils->singleDestinationForGroup(*group), DestinationId(DestinationId::idTypeSysPort, 257));

  // A policy's group reaches the ports that the policy is bound to, a LAG's members for the LAG; the group of a
  // tap port's default never looks at policies.
  smcd->lagToPortIs(lag)->port.assign({eth(3), eth(4)});
  policyBindings->intfIs(lag, "P");
  policyBindings->intfIs(eth(1), "P");
  policyBindings->intfIs(eth(2), "Q");
  trafficPolicyBindings->intfIs(eth(5), "P");
  EXPECT_EQ(utils->getTapPortsForGroup(*group)->toString(), "[ Ethernet1, Ethernet3, Ethernet4, ]");
  EXPECT_EQ(utils->getTapPortsForGroup(*ToolGroup::ToolGroupIs("grasetTP%P%C%A", GroupId(5)))->toString(),
            "[ Ethernet5, ]");
  tapPortIs(eth(7), 4);
  EXPECT_EQ(utils->getTapPortsForGroup(*group)->toString(), "[ Ethernet7, ]");

  EXPECT_FALSE(utils->isForTapTunnel(*group));
  helperStatus->tapTunnelGroupIdIs(GroupId(4), IntfId("Tunnel1"));
  EXPECT_TRUE(utils->isForTapTunnel(*group));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
