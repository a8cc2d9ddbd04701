/*
 * Pins the ordering, truth value and set behaviour of the TAP query types on plain values, with no
 * agent or chip behind them.
 */
#include <gtest/gtest.h>

#include "DuveMivo/tap/query/TapAggTypes.h"

namespace Hardware::Duve::Mivo {
namespace {

using Nox::NoxTapAgg::ComponentKey;
using Vorin::IntfId;

MrouteLib::PortVlan member(const char* intf, U32 outlif) { return {IntfId(intf), outlif}; }

TEST(TapAggTypes, AShorterListOrdersFirstWhateverItHolds) {
  PortVlanList one;
  one.portVlanIs(member("Ethernet9", 4099), 7);
  PortVlanList two;
  two.portVlanIs(member("Ethernet1", 4096), 1);
  two.portVlanIs(member("Ethernet2", 4096), 1);
  // The count is compared before the contents: one member on Ethernet9 sorts below two on
  // Ethernet1 and Ethernet2, although its port, outlif and group are all larger.
  EXPECT_LT(one, two);
  EXPECT_FALSE(PortVlanList() || !one);

  // With as many members, the first that differs decides, and then its group.
  PortVlanList other = one;
  other.portVlanIs(member("Ethernet9", 4099), 8);
  EXPECT_LT(one, other);
  // A removal answers the group that the member held, here 8 because the second insert replaced 7,
  // and 0 once the member is gone.
  EXPECT_EQ(other.portVlanDel(member("Ethernet9", 4099)), 8);
  EXPECT_EQ(other.portVlanDel(member("Ethernet9", 4099)), 0);

  ComponentKeyList keys;
  keys.keyIs({.destination = {"b"}});
  ComponentKeyList more;
  more.keyIs({.destination = {"a"}});
  more.keyIs({.destination = {"c"}});
  EXPECT_LT(keys, more);
  // An equal key is taken once, so the size stays 1.
  keys.keyIs({.destination = {"b"}});
  EXPECT_EQ(keys.key.size(), 1U);
  EXPECT_FALSE(ComponentKeyList() || !keys);
}

TEST(TapAggTypes, APairOrdersByItsToolPortThenByItsGroup) {
  const auto pair = [](const char* port, U16 group) {
    return GroupIdToolPortPair{IntfId(port), VaveZirUze::GroupId(group)};
  };
  EXPECT_LT(pair("Ethernet1", 3), pair("Ethernet1", 4));
  EXPECT_LT(pair("Ethernet1", 9), pair("Ethernet2", 0));
  // A group of 0 makes the pair false even when it names a port.
  EXPECT_FALSE(GroupIdToolPortPair() || !pair("", 1) || !pair("Ethernet1", 0));
  EXPECT_FALSE(GroupNameKeyPair() || !GroupNameKeyPair{.groupName = "g"} ||
               !GroupNameKeyPair{.component = {.destination = {"g"}}});
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
