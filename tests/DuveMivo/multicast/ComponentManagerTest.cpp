// The registry of components by key, and its ids.

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "platform/entities/DuveStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

class ComponentManagerTest : public testing::Test {
 protected:
  // Static because it runs in a member initializer, before the fixture is complete. The helper
  // status is attached here so that the common data already carries it when the manager is
  // constructed from both.
  static Pelto::Ptr<DuveMivoCommonData> commonData(Pelto::Ptr<TapAggHelperStatus> helperStatus) {
    const auto smcd = std::make_shared<DuveMivoCommonData>("smcd", std::make_shared<Status>(), nullptr);
    smcd->helperStatusIs(std::move(helperStatus));
    return smcd;
  }

  // The returned reference is to the list object, which the shared pointer in `lists` keeps alive
  // for the whole test. It does not point into the vector's storage, so a later call that makes
  // the vector grow leaves earlier references valid.
  const IntfIdList& list(const std::vector<const char*>& names) {
    const auto result = lists.emplace_back(intfIdListFactory());
    for (const char* name : names) {
      result->intfIs(IntfId(name), true);
    }
    return *result;
  }
  // With the defaults the key differs by member names alone: both tags are 0 and nothing is
  // stripped. A nonzero outerTag changes just the first tag of the pair.
  Pelto::Ptr<McastComponent> request(const std::vector<const char*>& names, U16 outerTag = 0,
                                     Bridging::Dot1qStrip strip = Bridging::stripNone) {
    return manager.requestComponent(list(names), {outerTag, 0}, strip);
  }

  // Members are initialized in the order of their declaration, so this order matters: smcd is
  // built from helperStatus, and the manager from both.
  const Pelto::Ptr<TapAggHelperStatus> helperStatus = std::make_shared<TapAggHelperStatus>();
  const Pelto::Ptr<DuveMivoCommonData> smcd = commonData(helperStatus);
  TapAggComponentManager manager{smcd, helperStatus, nullptr};
  std::vector<Pelto::Ptr<IntfIdList>> lists;
};

TEST_F(ComponentManagerTest, EqualKeysShareAComponentAndAReleasedOneIsRevivedWithItsGroup) {
  const auto both = request({"Ethernet1", "Ethernet2"});
  // The order in which the names are added is no part of the key.
  EXPECT_EQ(request({"Ethernet2", "Ethernet1"}), both);
  // The first component took id 0. Each entry here has another key, by tag, by strip or by
  // members, and the braces are evaluated from left to right, so the ids count up from 1 to 4. An
  // empty member list is a key like the others.
  const std::pair<Pelto::Ptr<McastComponent>, U16> others[] = {
      {request({"Ethernet1", "Ethernet2"}, 5), 1},
      {request({"Ethernet1", "Ethernet2"}, 0, Bridging::stripOuter), 2},
      {request({"Ethernet1"}), 3},
      {request({}), 4},
  };
  for (const auto& [comp, id] : others) {
    EXPECT_EQ(comp->componentId(), McastComponentId(id));
  }
  EXPECT_EQ(request({}), others[3].first);

  both->mcastGroupIdIs(MulticastId(77));
  // Releasing moves the component to the garbage collection under its id and keeps its group. The
  // request below has the same key, so it takes the component back with group 77 instead of making
  // a new one.
  manager.releaseComponent(both->componentId());
  EXPECT_EQ(manager.componentGc(McastComponentId(0)), both);
  EXPECT_EQ(request({"Ethernet1", "Ethernet2"}), both);
  EXPECT_EQ(both->mcastGroupId(), MulticastId(77));
  EXPECT_TRUE(manager.componentGc().empty());

  // One whose group is being released is never handed out again; its id stays taken until it is deleted.
  manager.releaseComponent(both->componentId());
  manager.componentPendingDeleteIs(manager.componentGcDel(both->componentId()));
  const auto fresh = request({"Ethernet1", "Ethernet2"});
  // Ids 0 to 4 are still taken: 0 by the component pending deletion, 1 to 4 by the entries of
  // `others`. Deleting the pending one frees 0, which the request for Ethernet9 then gets as the
  // lowest free id.
  EXPECT_EQ(fresh->componentId(), McastComponentId(5));
  manager.deleteComponent(both->componentId());
  EXPECT_EQ(request({"Ethernet9"})->componentId(), McastComponentId(0));
}

TEST_F(ComponentManagerTest, ARebuildTakesOnlyIdsAndKeysThatNobodyHas) {
  const auto active = request({"Ethernet1"});
  const auto rebuilt = manager.forceCreateComponent(McastComponentId(7), list({"Ethernet2"}), {}, {});
  ASSERT_TRUE(rebuilt);
  // A forced component waits in the garbage collection until a request with its key claims it.
  // Forcing the same id with the same key again gives back the same object.
  EXPECT_EQ(manager.componentGc(McastComponentId(7)), rebuilt);
  EXPECT_EQ(manager.forceCreateComponent(McastComponentId(7), list({"Ethernet2"}), {}, {}), rebuilt);

  // Two conflicts are refused: id 7 with a key other than the one it holds, and the free id 8 with
  // the key of the active component.
  EXPECT_FALSE(manager.forceCreateComponent(McastComponentId(7), list({"Ethernet3"}), {}, {}));
  EXPECT_FALSE(manager.forceCreateComponent(McastComponentId(8), list({"Ethernet1"}), {}, {}));
  // The refused call must not keep the id it asked for, or each conflict in a rebuild would use
  // one up.
  EXPECT_TRUE(manager.compIdAlloc()->isFree(McastComponentId(8)));
  // The id of an active component with another key.
  EXPECT_FALSE(manager.forceCreateComponent(active->componentId(), list({"Ethernet4"}), {}, {}));
  EXPECT_EQ(manager.component(active->componentId()), active);

  // The next new id is the lowest free one, beside the pinned.
  EXPECT_EQ(request({"Ethernet5"})->componentId(), McastComponentId(1));
}

TEST_F(ComponentManagerTest, WithEveryIdTakenARequestIsRefused) {
  ComponentIdAllocator& ids = *manager.compIdAlloc();
  for (U32 n = 0; n < ComponentIdAllocator::idCount; ++n) {
    ASSERT_EQ(ids.alloc(), McastComponentId(n));
  }
  // An exhausted allocator answers with an invalid id, which the manager turns into a null
  // component and one trace.
  EXPECT_FALSE(ids.alloc().valid());
  TraceCapture traces("GroupComponent/1");
  EXPECT_EQ(request({"Ethernet1"}), nullptr);
  EXPECT_EQ(traces.count("No component id is left"), 1U);

  // A tool group then has no component of the type, and nothing fails.
  const auto group = ToolGroup::ToolGroupIs("g", VaveZirUze::GroupId(1));
  manager.setOrUpdateCompForGroup(*group, compTypeRegular, list({"Ethernet1"}), {}, {});
  EXPECT_TRUE(group->component.empty());

  // Freeing an id that is already free is accepted. The next attempt for the group finds 65533,
  // the one free id, and gets its component.
  ids.free(McastComponentId(65533));
  ids.free(McastComponentId(65533));
  manager.setOrUpdateCompForGroup(*group, compTypeRegular, list({"Ethernet1"}), {}, {});
  EXPECT_EQ(group->component(compTypeRegular)->componentId(), McastComponentId(65533));
}

TEST_F(ComponentManagerTest, AGroupKeepsAComponentThatItUsesUnderAnotherType) {
  const auto group = ToolGroup::ToolGroupIs("g", VaveZirUze::GroupId(3));
  manager.setOrUpdateCompForGroup(*group, compTypeRegular, list({"Ethernet1"}), {}, {});
  // Same members, tags and strip as for the regular type, so the manager finds the component by
  // its key and the group refers to it twice.
  manager.setOrUpdateCompForGroup(*group, compTypeNotEgressTruncation, list({"Ethernet1"}), {}, {});
  const auto comp = group->component(compTypeRegular);
  EXPECT_EQ(group->component(compTypeNotEgressTruncation), comp);

  // The component stays active while the group still has it under the other type. The second unset
  // drops the last use and moves it to the garbage collection.
  manager.unsetCompForGroup(*group, compTypeRegular);
  EXPECT_TRUE(comp->compInUse());
  EXPECT_EQ(manager.component(comp->componentId()), comp);
  manager.unsetCompForGroup(*group, compTypeNotEgressTruncation);
  EXPECT_FALSE(comp->compInUse());
  EXPECT_EQ(manager.componentGc(comp->componentId()), comp);
  comp->mcastGroupIdIs(MulticastId(12));
  // The lookup goes by the multicast id within the destination: 12 matches the collected
  // component, 13 matches none and gives null.
  EXPECT_EQ(manager.findGcComponentFromMcastId(DestinationId(DestinationId::idTypeMulticast, 12)), comp);
  EXPECT_EQ(manager.findGcComponentFromMcastId(DestinationId(DestinationId::idTypeMulticast, 13)), nullptr);
}

TEST(ActionSetTest, ACopyIsEqualUntilOneSetDiffers) {
  ActionSet sets;
  const auto web = sets.namedActionSetIs("web");
  web->idTagIs({5, 0});
  web->memberPort()->intfIs(IntfId("Ethernet1"), true);
  sets.namedActionSetIs("mail")->memberPort()->intfIs(IntfId("Ethernet2"), true);
  // Asking for an existing name returns the set that is there. The edits of `copy` below rely on
  // this, since they fetch "web" anew each time.
  EXPECT_EQ(sets.namedActionSetIs("web"), web);

  ActionSet copy;
  // A set that the source lacks. Copying has to drop it, or the comparison below would find one
  // set too many.
  copy.namedActionSetIs("stale");
  copy.copyActionSet(sets);
  EXPECT_TRUE(copy.equalTo(&sets));
  // One port in "web" and one in "mail".
  EXPECT_EQ(copy.numPorts(), 2);
  EXPECT_FALSE(copy.equalTo(nullptr));
  copy.namedActionSetIs("web")->memberPort()->intfIs(IntfId("Ethernet3"), true);
  EXPECT_FALSE(copy.equalTo(&sets));
  // Taking the added port out again leaves the strip as the one difference for the last
  // comparison.
  copy.namedActionSetIs("web")->memberPort()->intfDel(IntfId("Ethernet3"));
  copy.namedActionSetIs("web")->dot1qStripIs(Bridging::stripInner);
  EXPECT_FALSE(copy.equalTo(&sets));
}

TEST(IntfIdListTest, PrintsEveryMemberWithItsSeparator) {
  IntfIdList members;
  EXPECT_EQ(members.toString(), "[ ]");
  members.intfIs(IntfId("Ethernet10"), true);
  members.intfIs(IntfId("Ethernet2"), true);
  // Members are ordered by number and not as text or by insertion, so 2 comes before 10. The
  // separator follows the last member too.
  EXPECT_EQ(members.toString(), "[ Ethernet2, Ethernet10, ]");
}

TEST(ToolGroupTest, ItsComponentsAreBuiltFromKnownPortsAndLagsWithMembers) {
  const auto group = ToolGroup::ToolGroupIs("g", VaveZirUze::GroupId(1));
  group->toolPortIs(IntfId("Ethernet1"), true);
  // Ethernet9 gets no system port id below, so both member lists leave it out.
  group->toolPortIs(IntfId("Ethernet9"), true);
  group->hwLagIs(IntfId("Port-Channel1"), IntfId("Ethernet2"));
  // This LAG is mapped to itself and not to a member port. The list for components omits it, while
  // the list of all members has it.
  group->swLagIs(IntfId("Port-Channel2"), IntfId("Port-Channel2"));
  const auto status = std::make_shared<Status>();
  status->systemPhyPortIdIs(IntfId("Ethernet1"), SystemPhyPortId(256));
  const TapAggUtils utils{{.smcd = std::make_shared<DuveMivoCommonData>("smcd", status, nullptr)}};
  EXPECT_EQ(group->memberListForComp(utils)->toString(), "[ Ethernet1, Port-Channel1, ]");
  EXPECT_EQ(group->memberListAll(utils)->toString(), "[ Ethernet1, Port-Channel1, Port-Channel2, ]");
  // Deleting a LAG that the group does not have returns a default interface id.
  EXPECT_EQ(group->hwLagDel(IntfId("Port-Channel3")), IntfId());
  EXPECT_THROW(ToolGroupComponentTypeInstance("compTypeOther"), Qel::RangeException);
  EXPECT_EQ(ToolGroupComponentTypeInstance("compTypeEgressTruncation"), compTypeEgressTruncation);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
