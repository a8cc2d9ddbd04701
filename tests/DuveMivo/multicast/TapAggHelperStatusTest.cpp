/*
 * Fills the maps of a TapAggHelperStatus through its setters and empties them with take, to pin
 * down what a removal returns, when a listener hears of a change and which maps a setter leaves
 * alone. Each test builds its own status and needs no switch.
 */
#include <gtest/gtest.h>

#include "DuveMivo/multicast/TapAggHelperStatus.h"

namespace Hardware::Duve::Mivo {
namespace {

using VaveZirUze::GroupId;
using Vorin::IntfId;

TEST(TapAggHelperStatus, ARemovalAnswersWhatItRemovedOrTheEmptyValue) {
  TapAggHelperStatus status;
  const auto group = std::make_shared<ToolGroup>("analysers", GroupId(7));
  GroupIdList groups;
  groups.groupIs(GroupId(7), true);

  status.toolGroupIs(group);
  status.toolGroupIdIs("analysers", GroupId(7));
  status.toolPortToGroupMapIs(IntfId("Ethernet2"), groups);
  status.tapTunnelGroupIdIs(GroupId(7), IntfId("Tunnel1"));
  status.pendingTapPortIs(IntfId("Ethernet1"), true);

  EXPECT_EQ(status.toolGroup.take(GroupId(7)), group);
  EXPECT_EQ(status.toolGroupId.take("analysers").value(), 7);
  EXPECT_EQ(status.toolPortToGroupMap.take(IntfId("Ethernet2")), groups);
  EXPECT_EQ(status.tapTunnelGroupId.take(GroupId(7)), IntfId("Tunnel1"));
  EXPECT_TRUE(status.pendingTapPort.take(IntfId("Ethernet1")));

  // Each is gone now, so a second removal finds nothing.
  EXPECT_EQ(status.toolGroup.take(GroupId(7)), nullptr);
  // A key that is not there gives the map's empty value instead of an error; for a GroupId that is
  // 65535.
  EXPECT_EQ(status.toolGroupId.take("analysers").value(), 65535);
  EXPECT_EQ(status.toolPortToGroupMap.take(IntfId("Ethernet2")), GroupIdList());
  EXPECT_EQ(status.tapTunnelGroupId.take(GroupId(7)), IntfId(""));
  EXPECT_FALSE(status.pendingTapPort.take(IntfId("Ethernet1")));
}

TEST(TapAggHelperStatus, APendingPortMayBeFalseAndAToolGroupIsFiledUnderItsId) {
  TapAggHelperStatus status;
  status.pendingTapPortIs(IntfId("Ethernet3"), false);
  // An absent port reads as false too, so only keys() shows that Ethernet3 is filed.
  EXPECT_FALSE(status.pendingTapPort(IntfId("Ethernet3")));
  EXPECT_EQ(status.pendingTapPort.keys(), std::vector<IntfId>{IntfId("Ethernet3")});

  int changes = 0;
  const auto subscription = status.toolGroup.onChange([&changes] { ++changes; });
  const auto first = std::make_shared<ToolGroup>("a", GroupId(2));
  const auto second = std::make_shared<ToolGroup>("b", GroupId(2));
  status.toolGroupIs(first);
  status.toolGroupIs(first);
  status.toolGroupIs(second);
  // Three calls give two notices: filing first and replacing it by second count, filing the same
  // pointer again does not.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(status.toolGroup(GroupId(2)), second);
  // Names live in a map of their own, which filing a group does not fill.
  EXPECT_FALSE(status.toolGroupIdHas("b"));
  EXPECT_THROW(status.toolGroupIs(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
