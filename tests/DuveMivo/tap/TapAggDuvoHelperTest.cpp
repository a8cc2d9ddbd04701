#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "tests/DuveMivo/tap/TapModel.h"

namespace Hardware::Duve::Mivo {
namespace {

using Multicast::Group::McastGroupKind;
constexpr LagId hardwareLag{LagPartition::partitionPortChannel_, LagNumber(12)};

class TapAggDuvoHelperTest : public TapModelTest {
 protected:
  /// "(number, id type, partition)".
  std::string destination(const ComponentKey& key) const { return Qel::valueToString(helper.getDestination(key)); }
  std::string sourceIntfs(const Pelto::String& source) const {
    return Qel::valueToString(helper.getSourceIntfs(source).intf);
  }
  static std::string text(const PortVlanList& members) { return Qel::valueToString(members.portVlan); }

  const Pelto::Ptr<Multicast::Group::Status> mcastStatus = std::make_shared<Multicast::Group::Status>();
  const Pelto::Ptr<DuveLag::Status> lagStatus = std::make_shared<DuveLag::Status>();
  const Pelto::Ptr<GroupComponentMap> policies = std::make_shared<GroupComponentMap>();
  const TapAggDuvoHelper helper{{.smcd = smcd,
                                 .hwDuveStatus = duveStatus,
                                 .hwFruConfig = nullptr,
                                 .mcastStatus = mcastStatus,
                                 .mivoStatus = mivoStatus,
                                 .lagStatus = lagStatus,
                                 .fwdInfo = fwdInfo,
                                 .groupComponentMap = policies}};
};

TEST_F(TapAggDuvoHelperTest, APortCountsOnlyWhereTheHardwareKnowsIt) {
  toolGroupIs("g", {eth(1), eth(9), lag});
  fwdInfo->tapPortIs(eth(9));
  EXPECT_TRUE(helper.isValidToolPort(eth(1)));
  EXPECT_FALSE(helper.isValidToolPort(eth(2)));
  EXPECT_FALSE(helper.isValidToolPort(eth(9)));
  EXPECT_TRUE(helper.isToolPort(eth(9), {}));
  EXPECT_FALSE(helper.isTapPort(eth(9), {}));
  EXPECT_TRUE(helper.isValidIntf(IntfId("Tunnel1")));

  EXPECT_FALSE(helper.isValidToolPort(lag) || helper.isEmptyLag(lag));
  lagStatus->lagStatusIs(lag)->memberIdIs(eth(9), 0);
  EXPECT_FALSE(helper.isValidToolPort(lag));
  lagStatus->lagStatus(lag)->memberIdIs(eth(3), 1);
  EXPECT_TRUE(helper.isValidToolPort(lag));
  EXPECT_TRUE(helper.isToolPort(eth(3), lag));
  EXPECT_FALSE(helper.isToolPort(eth(1), lag) || helper.isTapPort(eth(3), lag));
}

TEST_F(TapAggDuvoHelperTest, ASourceStandsForItsOwnPortsOnly) {
  policies->policySourceIs("t1")->tapPortIs(eth(5));
  lagStatus->lagStatusIs(lag)->memberIdIs(eth(3), 0);
  EXPECT_EQ(sourceIntfs("grpmap%t1%C"), "[Ethernet5: true]");
  EXPECT_EQ(sourceIntfs("grivrel%t1%C"), "[Ethernet5: true]");
  EXPECT_EQ(sourceIntfs("Ethernet1"), "[Ethernet1: true]");
  EXPECT_EQ(sourceIntfs("Port-Channel1"), "[Ethernet3: true]");
  EXPECT_EQ(sourceIntfs("Port-Channel2"), "[]");
  EXPECT_EQ(sourceIntfs("grpmap%other%C"), "[: true]");
}

TEST_F(TapAggDuvoHelperTest, ChoosesBetweenAPortALagAndAMulticastGroup) {
  const ComponentKey key{.destination = {"Ethernet2", "g"}};
  toolGroupIs("g", {eth(2), eth(9)});
  componentIs(key, 1);
  helper.tcamSupportsSinglePortDest.is(true);
  EXPECT_EQ(destination(key), "(65535, 0, 0)");
  outlifIs(1);
  EXPECT_EQ(destination(key), "(102, 2, 0)");

  helper.tcamSupportsSinglePortDest.is(false);
  const auto response = mcastStatus->responseIs({McastGroupKind::tapAgg, 1});
  response->multicastIdIs(77);
  EXPECT_EQ(destination(key), "(65535, 0, 0)");
  response->successIs(true);
  EXPECT_EQ(destination(key), "(77, 4, 0)");
  response->multicastIdIs(2097153);
  EXPECT_EQ(destination(key), "(65535, 0, 0)");

  const ComponentKey lagKey{.destination = {"Port-Channel1"}};
  fwdInfo->toolPortIs(lag);
  lagStatus->lagStatusIs(lag)->memberIdIs(eth(3), 0);
  componentIs(lagKey, 2);
  outlifIs(2);
  helper.tcamSupportsSinglePortDest.is(true);
  EXPECT_EQ(destination(lagKey), "(2048, 3, 0)");
  smcd->lagDestIdIs(lag, {.valid = true, .isHwLag = true, .lagNumber = hardwareLag, .sysPort = {}});
  EXPECT_EQ(destination(lagKey), "(12, 3, 1)");
}

TEST_F(TapAggDuvoHelperTest, EachActionSetGetsItsOwnCopy) {
  const ComponentKey key{.destination = {"g"},
                         .actionSetProperties = {{"graset%P%C%A", {.destination = {"g"}}},
                                                 {"graset%P%C%B", {.destination = {"Ethernet2", "Ethernet3"}}},
                                                 {"graset%P%C%unnumbered", {.destination = {"Ethernet3"}}}}};
  toolGroupIs("g", {eth(2), eth(4)});
  componentIs(key, 1);
  fwdInfo->componentSourceKeyMapIs("grpmap%P%C", key);
  fwdInfo->actionSetGroupIdIs("graset%P%C%A", 2);
  fwdInfo->actionSetGroupIdIs("graset%P%C%B", 3);
  outlifIs(1);
  outlifIs(3);

  EXPECT_EQ(helper.numToolPorts(key), 3);
  EXPECT_EQ(text(helper.getPortVlansForComponentKey(key)),
            "[(Ethernet2, 1001): 1, (Ethernet2, 1003): 3, (Ethernet4, 1001): 1]");
  EXPECT_EQ(text(helper.getSingleIntfPortVlansForComponentKey(key, eth(3))), "[(Ethernet3, 1003): 3]");
  EXPECT_EQ(text(helper.getSingleIntfPortVlansForComponentKey(key, eth(4))), "[]");
  EXPECT_EQ(text(helper.getPortVlansForPortRemoval(eth(7), key)), "[(Ethernet7, 1001): 1, (Ethernet7, 1003): 3]");
  EXPECT_EQ(helper.getActionSetGroupId(key), GroupId(3));
  EXPECT_EQ(helper.getActionSetMcastIndex("graset%P%C%B"), 1);
  EXPECT_EQ(helper.getActionSetMcastIndex("grasetTP%P%C%B"), 0);
  EXPECT_EQ(helper.getActionSetProperties("graset%P%C%B").destination.size(), 2U);

  componentIs({.destination = {"Ethernet4"}}, 4);
  EXPECT_EQ(helper.getComponentKeyListForToolPort(eth(2)).key.size(), 1U);
  EXPECT_EQ(helper.getComponentKeyListForToolPort(eth(4)).key.size(), 2U);
}

TEST_F(TapAggDuvoHelperTest, AGrowingGroupKeepsItsSingleDestinationIfThatIsKnown) {
  toolGroupIs("g", {eth(2), lag});
  lagStatus->lagStatusIs(lag)->memberIdIs(eth(3), 0);
  smcd->lagIdToIntfIdIs(hardwareLag, lag);
  const auto component = componentIs({.destination = {"g"}}, 1);
  outlifIs(1);
  const auto record = mivoStatus->destinationIs(GroupId(1));

  const std::string alone = "[(Ethernet5, 1001): 1]";
  const std::pair<DestinationId, std::string> cases[] = {
      {{DestinationId::idTypeSysPort, 102}, "[(Ethernet2, 1001): 1, (Ethernet5, 1001): 1]"},
      {DestinationId(hardwareLag), "[(Ethernet5, 1001): 1, (Port-Channel1, 1001): 1]"},
      {{DestinationId::idTypeSysPort, 32767}, alone},
      {{DestinationId::idTypeSysPort, 999}, alone},
      {{DestinationId::idTypeLag, 2048}, alone},
      {{DestinationId::idTypeMulticast, 102}, alone},
  };
  for (const auto& [recorded, members] : cases) {
    SCOPED_TRACE(Qel::valueToString(recorded));
    record->destinationIs(recorded);
    EXPECT_EQ(text(helper.getPortVlansForToolGroupUpdate(component, "g", eth(5), true)), members);
    EXPECT_EQ(text(helper.getPortVlansForToolGroupUpdate(component, "g", eth(5), false)), alone);
  }

  // The record's action set brings the port along only as the copy that it makes of it.
  record->destinationIs({DestinationId::idTypeSysPort, 102});
  record->actionSetSinglePortDestGroupIdIs(GroupId(6));
  fwdInfo->actionSetGroupIdIs("graset%P%C%x", 6);
  outlifIs(6);
  const std::pair<Pelto::String, std::string> actionSets[] = {{"Ethernet2", "[(Ethernet2, 1006): 6]"},
                                                              {"Ethernet4", "[]"}};
  for (const auto& [named, members] : actionSets) {
    SCOPED_TRACE(named);
    const auto withActionSet =
        componentIs({.destination = {"g"}, .actionSetProperties = {{"graset%P%C%x", {.destination = {named}}}}}, 1);
    EXPECT_EQ(text(helper.getPortVlansForToolGroupUpdate(withActionSet, "other", eth(5), true)), members);
  }
}

TEST_F(TapAggDuvoHelperTest, ARecordIsOutOfDateWhileItsSourcesDiffer) {
  const ComponentKey key;
  const auto record = mivoStatus->destinationIs(GroupId(1));
  const auto updated = [&](bool memberDeleted) {
    return helper.compDestinationUpdated(GroupId(1), "Ethernet1", memberDeleted, key,
                                         helper.getSourceIntfs("Ethernet1"));
  };
  EXPECT_TRUE(updated(true));
  record->groupNameSetIs("Ethernet1");
  EXPECT_TRUE(updated(false) && !updated(true));
  record->sourceIs(SystemPhyPortId(101));
  EXPECT_TRUE(!updated(false) && updated(true));

  // The tags to strip count for an action set only.
  record->dot1qStripIs(Bridging::stripOuter);
  EXPECT_FALSE(updated(false));
  EXPECT_TRUE(helper.destinationNeedsUpdate(1, {}));
  EXPECT_FALSE(helper.destinationNeedsUpdate(1, {.removeVlans = Bridging::stripOuter}));
  record->identityTagIs({5, 0});
  EXPECT_TRUE(updated(false));
}

TEST_F(TapAggDuvoHelperTest, OnlyASmallGroupWithALagReplicatesAtTheIngress) {
  duveStatus->replicateModeMaxMembersIs(2);
  const auto request = std::make_shared<Multicast::Group::Request>();
  request->portVlanIs({eth(1), 5}, true);
  EXPECT_EQ(helper.getReplicateModeForRequest(request), 0U);
  EXPECT_FALSE(helper.getPortVlanToRemove(request).intf);
  helper.tcamSupportsSinglePortDest.is(true);
  EXPECT_TRUE(helper.getPortVlanToRemove(request).intf == eth(1));

  request->portVlanIs({lag, 5}, true);
  EXPECT_EQ(helper.getReplicateModeForRequest(request), 1U);
  EXPECT_FALSE(helper.getPortVlanToRemove(request).intf);
  request->portVlanIs({eth(2), 5}, true);
  EXPECT_EQ(helper.getReplicateModeForRequest(request), 0U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
