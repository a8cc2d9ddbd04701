// Egress truncation: one snoop profile per component on all its FAPs, what happens when there is none, and how tap
// ports are bound to the components and their snoop profiles.

#include "platform/framework/Log.h"
#include "sim/SyslogPeer.h"
#include "tests/DuveMivo/multicast/McastModel.h"

namespace Hardware::Duve::Mivo {
namespace {

constexpr U32 truncation = 100;

class TruncationTest : public McastTest {
 protected:
  TruncationTest() { startMcastSm(); }

  /// Group n, "gr_Ethernetn", from tap port n to one tool port; its destination is made when it is allocated.
  Pelto::Ptr<ToolGroup> tapGroupIs(U16 n, IntfId toolPort, U32 truncate = truncation) {
    tapPortIs(eth(n), n);
    const auto group = toolGroupIs(Qel::format("gr_Ethernet{}", n), n, {toolPort});
    toolPortIs(toolPort, truncate);
    translation->writeOutDestinationProfile(group);
    return group;
  }
  void handleToolGroup(U16 id) {
    groupHelper->handleToolGroup(GroupId(id));
    wait();
  }

  void expectBindings(U16 group, const std::string& bindings) {
    sw.expect(Qel::format("{{hardware/duve/mivo: {{portBindingList: {{{}: {{portBinding: {}}}}}}}}}", group, bindings));
  }
  void expectSnoopDestinations(const std::string& maps) {
    sw.expect(Qel::format("{{hardware/duve/mivo: {{snoopDestinationMap: {}}}}}", maps));
  }
  std::vector<Qel::LogMessage> syslog() { return sw.entity<Sim::Syslog>("sim/syslog")->message(); }
};

TEST_F(TruncationTest, AGroupOfTruncatingAndOtherToolPortsForwardsToTheOthersAndSnoopsToTheTruncating) {
  const auto group = tapGroupIs(1, eth(5));
  group->toolPortIs(eth(6), true);
  toolPortIs(eth(6));
  handleToolGroup(1);
  EXPECT_FALSE(group->component(compTypeRegular));
  sw.expect(Qel::format(R"({{{}: {{request: {{'19,0': {{portVlan: {{'Ethernet5,105': true}}, featureFlag: 2}},
                                               '19,1': {{portVlan: {{'Ethernet6,106': true}}, featureFlag: 0}}}}}}}})",
                        tapRequests));
  expectBindings(1, "{256: {destination: {idType: 4, destination: 2}, snoopProfile: 1}}");
  expectSnoopDestinations("{0: {destinationInfo: {1: {destination: {idType: 7, destination: 1}}}}}");

  // Without truncation all goes through one component again, and the profile and its destination go back.
  toolPortIs(eth(5));
  handleToolGroup(1);
  expectBindings(1, "{256: {destination: {idType: 4, destination: 3}, snoopProfile: 0}}");
  expectSnoopDestinations("null");
  EXPECT_EQ(allocator->usedCount(FapId(0)), 0U);
}

TEST_F(TruncationTest, WithoutASnoopProfileLeftTheGroupWaitsAndIsServedOnceOneIsFreed) {
  for (const U16 n : {1, 2, 3, 4}) {
    tapGroupIs(n, eth(4 + n));
    handleToolGroup(n);
  }
  for (const U16 n : {1, 2, 3}) {
    expectBindings(n, Qel::format("{{{}: {{snoopProfile: {}}}}}", 255 + n, n));
  }
  expectBindings(4, "{259: {destination: {idType: 4, destination: 65535}, snoopProfile: 0}}");
  const std::vector<Qel::LogMessage> full{
      {"DATAPLANE_TRUNCATION_RESOURCE_FULL", 4,
       "Hardware resources are insufficient to enable truncation for group 4 (gr_Ethernet4) on Fap 0"}};
  EXPECT_EQ(syslog(), full);
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tgHas(helperStatus->toolGroup(GroupId(4))));

  // Group 1 stops truncating inside a handler whose policy rules run a prelude again; the freed profile still goes
  // to the waiting group at the end of it.
  sw.patch(R"(
    tapagg/pmapconfig: {pmapType: {pmap: {P: {currCfg: {classAction: {C: {}}}}}}}
    tapagg/intfconfig: {intf: {Ethernet1: P}})");
  toolPortIs(eth(5));
  groupHelper->handleTapPort(eth(1));
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tg().empty());
  // Both components were requested within the audit period: the audit sends their requests again, and the answers
  // publish the change.
  wait(10);
  expectBindings(1, "{256: {snoopProfile: 0}}");
  expectBindings(4, "{259: {snoopProfile: 1}}");
  expectSnoopDestinations("{0: {destinationInfo: {1: {destination: {idType: 7, destination: 4}}}}}");
  EXPECT_EQ(syslog(), full);
}

TEST_F(TruncationTest, AComponentKeepsOneProfileOnAllItsFapsAndStartsOverWhenItCannot) {
  tapGroupIs(1, eth(8));
  handleToolGroup(1);
  const auto comp = helperStatus->toolGroup(GroupId(1))->component(compTypeEgressTruncation);
  EXPECT_EQ(comp->snoopRefCount(FapId(0))->snoopProfile(), 1);

  // A second group of the same key from a tap port of FAP 1, where profile 1 is taken already.
  allocator->forceSnoopProfileUsed(FapId(1), 1);
  tapGroupIs(5, eth(8));
  handleToolGroup(5);
  EXPECT_EQ(helperStatus->toolGroup(GroupId(5))->component(compTypeEgressTruncation), comp);
  for (const U16 fap : {0, 1}) {
    EXPECT_EQ(comp->snoopRefCount(FapId(fap))->snoopProfile(), 2) << fap;
  }
  EXPECT_EQ(comp->snoopRefCount(FapId(0))->refs(), 1U);
  EXPECT_FALSE(allocator->isUsed(FapId(0), 1));
  EXPECT_TRUE(allocator->isUsed(FapId(1), 1));
  wait(10);
  expectBindings(1, "{256: {snoopProfile: 2}}");
  expectBindings(5, "{260: {snoopProfile: 2}}");
  expectSnoopDestinations(R"({0: {destinationInfo: {1: null, 2: {destination: {idType: 7, destination: 1}}}},
                              1: {destinationInfo: {2: {destination: {idType: 7, destination: 1}}}}})");

  // The first group leaves: FAP 0 has no user left, FAP 1 keeps the profile.
  mivoStatus->tapPortDel(eth(1));
  handleToolGroup(1);
  EXPECT_EQ(comp->snoopRefCount(FapId(0)), nullptr);
  EXPECT_EQ(comp->snoopRefCount(FapId(1))->refs(), 1U);
  EXPECT_FALSE(allocator->isUsed(FapId(0), 2));
  expectSnoopDestinations("{0: null, 1: {destinationInfo: {2: {}}}}");
}

TEST_F(TruncationTest, AReplayThatStartsOverGivesBackTheProfileThatTheRunBeforeHeld) {
  tapGroupIs(1, eth(8));
  tapGroupIs(5, eth(8));
  // What the restart rebuild makes: the component in garbage with the profile of the run before, on FAP 0 only.
  const auto members = intfIdListFactory();
  members->intfIs(eth(8), true);
  const auto comp = std::static_pointer_cast<ToolGroupComponent>(
      manager().forceCreateComponent(McastComponentId(0), *members, {}, {}));
  comp->forceSetSnoopProfile(FapId(0), 1);
  allocator->forceSnoopProfileUsed(FapId(1), 1);
  helperStatus->replayingKeepUnusedSnoopProfilesIs(true);
  handleToolGroup(1);
  handleToolGroup(5);
  EXPECT_EQ(comp->snoopRefCount(FapId(0))->snoopProfile(), 2);
  EXPECT_FALSE(allocator->isUsed(FapId(0), 1));
  EXPECT_EQ(allocator->usedCount(FapId(0)), 1U);
}

TEST_F(TruncationTest, WithoutAComponentIdLeftTheGroupWaitsWithoutComponents) {
  ComponentIdAllocator& ids = *manager().compIdAlloc();
  while (ids.alloc().valid()) {
  }
  const auto group = tapGroupIs(1, eth(5));
  handleToolGroup(1);
  EXPECT_TRUE(group->component.empty());
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tgHas(group));
  EXPECT_EQ(allocator->usedCount(FapId(0)), 0U);

  ids.free(McastComponentId(9));
  handleToolGroup(1);
  EXPECT_EQ(group->component(compTypeEgressTruncation)->componentId(), McastComponentId(9));
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tg().empty());
}

TEST_F(TruncationTest, AGroupThatGetsOnlySomeOfItsComponentsWaitsToo) {
  // Group 2 holds the component that group 1's port without truncation can share.
  const auto other = tapGroupIs(2, eth(6), 0);
  handleToolGroup(2);
  ComponentIdAllocator& ids = *manager().compIdAlloc();
  while (ids.alloc().valid()) {
  }
  const auto group = tapGroupIs(1, eth(5));
  group->toolPortIs(eth(6), true);
  handleToolGroup(1);
  EXPECT_EQ(group->component(compTypeNotEgressTruncation), other->component(compTypeRegular));
  EXPECT_FALSE(group->component(compTypeEgressTruncation));
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tgHas(group));

  ids.free(McastComponentId(9));
  handleToolGroup(1);
  EXPECT_EQ(group->component(compTypeEgressTruncation)->componentId(), McastComponentId(9));
  EXPECT_TRUE(groupHelper->pendingToolGroup()->tg().empty());
}

TEST_F(TruncationTest, APolicyPortThatIsNoTapPortIsBoundWithoutASnoopProfile) {
  const auto group = toolGroupIs("grivrel%P%C", 9, {eth(6)});
  toolPortIs(eth(6), truncation);
  tapPortIs(eth(1), 1);
  trafficPolicyBindings->intfIs(eth(1), "P");
  trafficPolicyBindings->intfIs(eth(7), "P");
  handleToolGroup(9);
  expectBindings(9, R"({256: {destination: {idType: 4, destination: 65535}, snoopProfile: 1},
                        262: {destination: {idType: 4, destination: 65535}, snoopProfile: 0}})");
  expectSnoopDestinations("{0: {destinationInfo: {1: {}}}, 1: null}");
}

TEST_F(TruncationTest, ATapPortOfAGroupWithoutComponentsLosesItsBinding) {
  const auto group = tapGroupIs(1, eth(5), 0);
  handleToolGroup(1);
  expectBindings(1, "{256: {destination: {destination: 1}}}");
  // Its only tool port is one that the port map does not know: the group has no member, and so no component.
  group->toolPortDelAll();
  group->toolPortIs(IntfId("Ethernet9"), true);
  handleToolGroup(1);
  EXPECT_TRUE(group->component.empty());
  translation->writeOutDestinationProfile(group);
  sw.expect("{hardware/duve/mivo: {portBindingList: {1: null}}}");
}

TEST_F(TruncationTest, TheVersionRisesWithAChangeOnceTheGroupHasItsOutlif) {
  const auto group = tapGroupIs(1, eth(5), 0);
  group->toolPortIs(eth(6), true);
  toolPortIs(eth(6));
  // Allocated: no outlif yet, so a binding without one and no version.
  groupHelper->handlersCommonPrelude();
  groupHelper->handleToolGroupInternal(GroupId(1));
  translation->writeOutDestinationProfile(group);
  sw.expect("{hardware/duve/mivo: {destination: {1: {groupName: gr_Ethernet1, versionNum: 0, outlif: 4294967295}}}}");
  expectBindings(1, "{256: {destination: {destination: 65535}, outlif: 4294967295}}");
  groupHelper->handlersCommonPostlude();

  // The tunnel agent gives the group its outlif, then the service its multicast group.
  wait();
  sw.expect("{hardware/duve/mivo: {destination: {1: {outlif: 4096, versionNum: 1}}}}");
  expectBindings(1, "{256: {destination: {destination: 1}, outlif: 4096}}");
  translation->writeOutDestinationProfile(group);
  sw.expect("{hardware/duve/mivo: {destination: {1: {versionNum: 1}}}}");

  // A second tap port on the same FAP and to the same place is no change of the group's forwarding.
  tapPortIs(eth(2), 1);
  translation->writeOutDestinationProfile(group);
  sw.expect("{hardware/duve/mivo: {destination: {1: {versionNum: 1}}}}");
  expectBindings(1, "{256: {}, 257: {destination: {destination: 1}, outlif: 4096}}");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
