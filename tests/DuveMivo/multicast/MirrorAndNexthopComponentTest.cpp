// The components of mirror sessions and of policies that send to several nexthop groups.

#include "DuveMivo/multicast/MirrorGroupComponent.h"
#include "DuveMivo/multicast/NexthopGroupComponent.h"
#include "platform/framework/Reflection.h"
#include "tests/DuveMivo/multicast/McastModel.h"

namespace Hardware::Duve::Mivo {
namespace {

using Multicast::Group::McastGroupKind;

class MirrorComponentTest : public McastTest {
 protected:
  MirrorComponentTest() { startMcastSm(); }

  // The targets are set before the request is made, so that one request carries them all. After
  // the wait the service's answer has been applied, unless a test holds answers back.
  Pelto::Ptr<MirrorGroupComponent> sessionIs(S32 session, const std::vector<IntfId>& targets) {
    const auto comp = mcastSm->mirrorCompManager()->makeMirrorGroupComponent(session);
    for (const IntfId target : targets) {
      comp->memberPort()->intfIs(target, true);
    }
    comp->doRequestMcastGroup();
    wait();
    return comp;
  }
};

TEST_F(MirrorComponentTest, ASessionAsksForItsTargetsWithALagByItsMappedMembers) {
  const IntfId pair("Port-Channel1");
  const IntfId single("Port-Channel2");
  const IntfId unmapped("Port-Channel3");
  smcd->lagToPortIs(pair)->port.assign({eth(3), eth(4)});
  smcd->portToLagIs(eth(3), pair);
  smcd->portToLagIs(eth(4), pair);
  smcd->lagToPortIs(single)->port.assign({eth(5), eth(6)});
  smcd->portToLagIs(eth(5), single);
  smcd->lagToPortIs(unmapped)->port.assign({eth(7)});
  // The targets cover the cases one by one. Port-Channel1 has two mapped members and is asked for
  // as a LAG. Port-Channel2 has two members but one mapping, so Ethernet5 stands for it.
  // Port-Channel3 has no mapped member and drops out. Cpu becomes the toCpu flag, and Ethernet30,
  // which the switch does not have, is left out.
  sessionIs(7, {eth(1), pair, single, unmapped, IntfId("Cpu"), IntfId("Ethernet30")});
  sw.expect(Qel::format(R"({{{}: {{request: {{'22,7': {{
    portVlan: {{'Ethernet1,1030': true, 'Ethernet5,1030': true, 'Port-Channel1,1030': true}},
    toCpu: true, featureFlag: 1, requestId: 1}}}}}},
    hardware/duve/mivo: {{mirrorMultiDestinationMap: {{7: {{destination: {{idType: 7, destination: 1}}}}}}}}}})",
                        mirrorRequests));

  // A failed answer publishes no group; the session's removal withdraws all.
  sw.patch("sim/multicast: {fail: true}");
  // Asks again for the same component. The failed answer has to replace the group that is already
  // published, and not leave group 1 standing.
  mcastSm->mirrorCompManager()->component(McastComponentId(7))->doRequestMcastGroup();
  wait();
  sw.expect("{hardware/duve/mivo: {mirrorMultiDestinationMap: {7: {destination: {destination: 65535}}}}}");
  mcastSm->mirrorCompManager()->deleteMirrorGroupComponent(7);
  wait();
  sw.expect(Qel::format("{{{}: {{request: null}}, hardware/duve/mivo: {{mirrorMultiDestinationMap: null}}}}",
                        mirrorRequests));
}

TEST_F(MirrorComponentTest, CollectingGarbageWithdrawsWhatNoSessionUses) {
  const auto kept = sessionIs(7, {eth(1), eth(2)});
  const auto collected = sessionIs(8, {eth(3), eth(4)});
  // Left by a run before for a session that went while the agent was down.
  sessionIs(9, {eth(5), eth(6)});
  {
    // With both entities frozen, deleting component 9 leaves its request and its destination
    // behind, as the end of an agent would. Without the freeze there would be no leftovers to
    // collect.
    const Qel::Freeze freeze({mivoStatus.get(), sw.entity<Multicast::Group::Config>(mirrorRequests).get()});
    mcastSm->mirrorCompManager()->componentDel(McastComponentId(9));
  }
  const auto manager = mcastSm->mirrorCompManager();
  // Component 8 is moved to the garbage collection by hand, with its object still known to the
  // manager. This is the other case beside session 9, which has database entries but no component.
  manager->componentGcIs(manager->componentDel(McastComponentId(8)));

  manager->collectGarbage();
  // The collected component is not deleted at once. Its request is withdrawn and it waits here
  // until the service has released the group.
  EXPECT_EQ(manager->componentPendingDelete(McastComponentId(8)), collected);
  wait();
  // Sessions 7, 8 and 9 had multicast groups 1, 2 and 3 by the order of their requests, so just
  // group 1 remains.
  sw.expect(Qel::format(R"({{{}: {{request: {{'22,7': {{}}, '22,8': null, '22,9': null}}}},
                            hardware/duve/mivo: {{mirrorMultiDestinationMap: {{7: {{}}, 9: null}}}},
                            sim/multicast: {{group: {{1: {{index: 7}}, 2: null, 3: null}}}}}})",
                        mirrorRequests));
  // The release is confirmed, and the component goes.
  EXPECT_TRUE(manager->componentPendingDelete().empty());
  EXPECT_EQ(manager->component(McastComponentId(7)), kept);
}

class NexthopComponentTest : public McastTest {
 protected:
  NexthopComponentTest() {
    // A: its first via has no interface; B: its designated via has no outlif, and a later one is not tried;
    // C: the same member as A.
    viasIs("A", {{1, {.outlif = 1}}, {2, {.l2Intf = eth(1), .outlif = 11}}},
           Routing::NexthopGroup::NexthopGroupType::gre);
    viasIs("B",
           {{1, {.l2Intf = eth(2), .outlif = Nox::NexthopGroupHwVia::invalidOutlif}},
            {2, {.l2Intf = eth(3), .outlif = 13}}},
           Routing::NexthopGroup::NexthopGroupType::gre);
    viasIs("C", {{1, {.l2Intf = eth(1), .outlif = 11}}}, Routing::NexthopGroup::NexthopGroupType::mvgre);
    viasIs("D", {{1, {.l2Intf = eth(4), .outlif = 14}}}, Routing::NexthopGroup::NexthopGroupType::gre);
    // The four nexthop groups belong to one policy, so their vias are gathered into a single
    // component and a single request.
    for (const char* name : {"A", "B", "C", "D"}) {
      pmapGroups->tapAggInternalNexthopGroupMapIs("grpmap%P%C")->nexthopGroupIs(name, true);
    }
  }

  void viasIs(const char* name, const std::map<U32, Nox::NexthopGroupHwVia>& vias,
              Routing::NexthopGroup::NexthopGroupType type) {
    // The type is written after the vias, once the adjacency is complete.
    const auto adjacency = nhgStatus->nexthopGroupHwAdjIs(name);
    for (const auto& [index, via] : vias) {
      adjacency->viaIs(index, via);
    }
    nhgStatus->allNexthopGroupTypeIs(name, type);
  }

  const Pelto::Ptr<TapAgg::PmapGroupConfig> pmapGroups = std::make_shared<TapAgg::PmapGroupConfig>();
};

TEST_F(NexthopComponentTest, APolicyAsksForTheDesignatedViaOfEachGroupAndPublishesItsGroup) {
  // An id that a policy had before a restart stays its own.
  mivoStatus->sourceComponentIdMapIs("grpmap%Q%C", 0);
  // Started after the id map is written, so that the manager finds id 0 taken by the other policy.
  // The new policy therefore gets 1.
  startMcastSm();
  const auto manager = mcastSm->nhgCompManager();
  auto comp = manager->createNexthopGroupComponent("grpmap%P%C", pmapGroups);
  EXPECT_EQ(comp->componentId(), McastComponentId(1));
  // Creating a component for a policy that has one returns the same object and uses up no further
  // id.
  EXPECT_EQ(manager->createNexthopGroupComponent("grpmap%P%C", pmapGroups), comp);

  // Hands over the test's own reference, so that the test does not keep the component alive past
  // its removal below.
  mcastSm->requestMcastGroup(std::exchange(comp, nullptr));
  wait();
  // A gives Ethernet1 with outlif 11 from its second via, C gives the same pair, D gives Ethernet4
  // with 14, and B gives nothing. Two entries remain. C is the group of type mvgre, and one such
  // group is enough to set the flag for the policy.
  sw.expect(Qel::format(R"({{{}: {{request: {{'24,1': {{
    portVlan: {{'Ethernet1,11': true, 'Ethernet4,14': true}}, featureFlag: 1, requestId: 1}}}}}},
    hardware/duve/mivo: {{sourceComponentIdMap: {{'grpmap%P%C': 1}}, policyNexthopGroupDestination: {{'grpmap%P%C':
      {{destination: {{idType: 4, destination: 1}}, mvgre: true, versionNum: 1}}}}}}}})",
                        nhgRequests));

  manager->removeNexthopGroupComponent("grpmap%P%C");
  wait();
  sw.expect(Qel::format(R"({{{}: {{request: null}}, hardware/duve/mivo: {{sourceComponentIdMap: {{'grpmap%P%C': null}},
                            policyNexthopGroupDestination: null}}}})",
                        nhgRequests));
}

TEST_F(NexthopComponentTest, WithEveryIdKeptByAPolicyANewOneGetsNoComponent) {
  // The last id is included, so no id is left for a new policy. The counter is wider than the
  // 16-bit ids, so stepping past the last one cannot wrap it to 0.
  for (U32 id = 0; id <= NexthopGroupComponentManager::lastComponentId; ++id) {
    mivoStatus->sourceComponentIdMapIs(Qel::format("grpmap%Q%{}", id), static_cast<U16>(id));
  }
  startMcastSm();
  EXPECT_EQ(mcastSm->nhgCompManager()->createNexthopGroupComponent("grpmap%P%C", pmapGroups), nullptr);
  // The refused policy must leave no entry in the id map, which would otherwise claim an id that
  // it does not have.
  EXPECT_FALSE(mivoStatus->sourceComponentIdMapHas("grpmap%P%C"));
  // A policy that had its id keeps it.
  EXPECT_EQ(mcastSm->nhgCompManager()->createNexthopGroupComponent("grpmap%Q%7", pmapGroups)->componentId(),
            McastComponentId(7));
}

TEST_F(NexthopComponentTest, TheSweepRemovesWhatNoComponentBacks) {
  // The machine starts before the leftovers are written, so the new policy gets id 0 and does not
  // collide with id 5 below.
  startMcastSm();
  const auto manager = mcastSm->nhgCompManager();
  const auto comp = manager->createNexthopGroupComponent("grpmap%P%C", pmapGroups);
  mcastSm->requestMcastGroup(comp);
  // Of a policy that the run before served, and a destination of its own that the destination machine wrote.
  mivoStatus->sourceComponentIdMapIs("grpmap%Q%C", 5);
  mivoStatus->policyNexthopGroupDestinationIs("grpmap%Q%C")->destinationIs({DestinationId::idTypeMulticast, 9});
  mivoStatus->policyNexthopGroupDestinationIs("grpmap%R%C")->destinationIs({DestinationId::idTypeSysPort, 256});
  // The request that goes with id 5 of the policy without a component.
  sw.entity<Multicast::Group::Config>(nhgRequests)
      ->requestIs(GroupKey{McastGroupKind::tapAggNexthopGroup, 5})
      ->requestIdInc(1);
  wait();

  manager->sweep();
  wait();
  // What belongs to the live component 0 stays. For grpmap%Q%C the id, the request and the
  // multicast destination go together. The destination of grpmap%R%C stays: it is a system port
  // and no multicast group, and the policy has no entry in the id map.
  sw.expect(Qel::format(R"({{{}: {{request: {{'24,0': {{}}, '24,5': null}}}},
    hardware/duve/mivo: {{sourceComponentIdMap: {{'grpmap%Q%C': null}},
      policyNexthopGroupDestination: {{'grpmap%P%C': {{}}, 'grpmap%Q%C': null, 'grpmap%R%C': {{}}}}}}}})",
                        nhgRequests));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
