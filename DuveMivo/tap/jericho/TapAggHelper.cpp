/*
 * Builds the objects that TAP aggregation works with and manages the life of tool groups, from id
 * allocation to release. A group is recorded twice in the shared helper status, by id and by name,
 * and its id comes either from above `highestAllocatedGroupId` or from `freeGroupId`.
 * `handleInitialized` has to run first, because the group methods use the children it makes;
 * `hwInit` must come before deallocation, verification and outlif updates, which assert it. After
 * a restart `registerGroup` restores groups under their old ids, and `allocateAggGroup` then
 * confirms them by name.
 */
#include "DuveMivo/tap/jericho/TapAggHelper.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/IntfIdList.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggTranslationHelper.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroup.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "DuveMivo/multicast/ToolGroupList.h"
#include "DuveMivo/tap/jericho/TapAggEedbSm.h"
#include "DuveMivo/tap/jericho/TapAggSm.h"
#include "platform/duve/SnoopProfileAllocator.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {

// Both references point into objects that `in_` keeps alive. They can be bound here only because
// `in_` is declared, and so initialized, before them, and both inputs must be non-null.
TapAggHelper::TapAggHelper(Inputs inputs)
    : Nox::TapAggHelper("DuveMivoTapAggHelper"),
      in_(std::move(inputs)),
      helperStatus_(*in_.helperStatus),
      compManager_(*in_.mcastSm->tapAggCompManager()) {}

TapAggHelper::~TapAggHelper() {
  // Comes first because the allocator's callback captures `this` and reads a slot that is emptied
  // below.
  doCleanup();
  // A tool group holds its components, and they the common data that holds the tool groups.
  for (const auto& [id, group] : helperStatus_.toolGroup) {
    group->componentDelAll();
  }
  utilsDel();
  groupCompHelperDel();
  translationHelperDel();
  tapAggEedbSmDel();
  tapAggOutlifSmDel();
}

void TapAggHelper::handleInitialized(TapAggSm* parent) {
  TRACE(0, "TapAggHelper::handleInitialized");
  QEL_ASSERT_AS(!initialized_, "!initialized() && \"TapAggHelper can not be initialized again!\"");
  initialized_ = true;
  parentSm_ = parent;

  const TapAggSm::OwnInputs& own = parent->ownInputs();
  const auto tools = utilsIs(TapAggUtils::Inputs{
      .smcd = in_.smcd,
      .tapAggCliConfig = parent->tapAggCliConfig(),
      .tapAggIntfConfig = own.tapAggIntfConfig,
      .tapAggIvrelIntfConfig = own.tapAggIvrelIntfConfig,
      .tapAggPmapTypeConfig = own.tapAggPmapTypeConfig,
      .tapAggIvrelPmapTypeConfig = own.tapAggIvrelPmapTypeConfig,
      .tapAggPmapGroupConfigDir = parent->inputs().pmapGroupConfigDir,
  });
  // The delegate holds a bare pointer, so the parent has to outlive its use.
  tools->portToLagDelegateIs([parent](IntfId intf) { return parent->portToLag(intf); });
  translationHelperIs(in_.smcd, tools, in_.wyrConfig);
  groupCompHelperIs(in_.smcd, in_.helperStatus, in_.mcastSm->tapAggCompManager(), in_.mcastSm, tools);
  in_.mcastSm->translationHelperIs(translationHelper());
  in_.mcastSm->utilsIs(tools);
  tapAggOutlifSmIs(this, in_.smcd->tunnelStatus());
  // Made after the other children because its constructor may already find answers from the
  // service and call the group component helper with them.
  if (!isFapTypeSupported(*in_.smcd->duveSystemStatus(), fapTypeJericho2)) {
    tapAggEedbSmIs(TapAggEedbSm::Inputs{
        .parentHelper = this,
        .smcd = in_.smcd,
        .groupCompHelper = groupCompHelper(),
        .eedbTapAggConfig = in_.eedbTapAggConfig,
        .eedbTapAggStatus = in_.eedbTapAggStatus,
        .tapAggConfig = in_.tapAggConfig,
    });
  }
  // The helper takes the notification away again before it goes: see doCleanup.
  in_.smcd->snoopProfileAlloc()->releaseNotificationIs([this](FapId fap, SnoopProfile profile) {
    // The slot is read when the notification arrives, so one that finds no translation helper is
    // dropped.
    if (translationHelper()) {
      translationHelper()->handleSnoopProfileReleased(fap, profile);
    }
  });
}

// May run ahead of the destructor, which calls it again; the second call only clears the
// notification once more.
void TapAggHelper::doCleanup() {
  if (const auto& allocator = in_.smcd->snoopProfileAlloc()) {
    allocator->releaseNotificationIs(nullptr);
  }
}

void TapAggHelper::hwInit() {
  TRACE(0, "TapAggHelper::hwInit");
  if (hwInited()) {
    TRACE(5, "TapAggHelper::hwInit *** Already initialized");
    return;
  }
  // Nothing but this flag changes here; the group methods assert it.
  hwInitedIs(true);
}

void TapAggHelper::hwCleanup() { TRACE(5, "TapAggHelper::hwCleanup"); }

void TapAggHelper::verifyHwState(bool) { TRACE(5, "TapAggHelper::verifyHwState"); }

U32 TapAggHelper::getMaxExternalFrameSizeTapAgg() { return TapAggUtils::getMaxExternalFrameSizeTapAgg(); }

Pelto::Ptr<ToolGroup> TapAggHelper::toolGroup(U32 groupId) const { return helperStatus_.toolGroup(GroupId(groupId)); }

Pelto::Ptr<ToolGroup> TapAggHelper::toolGroup(const Pelto::String& name) const {
  const auto id = helperStatus_.toolGroupId.get(name);
  return id ? helperStatus_.toolGroup(*id) : nullptr;
}

// An id that cannot be had is answered with the null id, and the generic machine skips the group.
U32 TapAggHelper::allocateAggGroup(const Pelto::String& name) {
  TRACE(5, "TapAggHelper::allocateAggGroup group name: {}", name);
  GroupId id = helperStatus_.toolGroupId.get(name).value_or(GroupId());
  // Asking for a group by name confirms it: the mark that `registerGroup` set goes away, so the
  // group no longer counts as unconfirmed by the replay.
  toolGroupDirtyDel(id);
  helperStatus_.tcamSupportsSinglePortDestIs(utils()->tcamSupportsSinglePortDest());

  Pelto::Ptr<ToolGroup> group;
  if (!id.valid()) {
    // Fresh ids are preferred. With 300 as the highest id and 3 free ones, the next group gets
    // 301; with 250 free ones, or the highest at 65534, a freed id is taken instead. The free set
    // can be empty here only in the second case, and then no id is left to give.
    if (freeGroupId.size() >= maxFreeGroupsForAlloc || highestAllocatedGroupId().value() >= lastGroupId) {
      if (freeGroupId.empty()) {
        TRACE(0, "TapAggHelper::allocateAggGroup No more free Group IDs. group name: {}", name);
        return noGroupId;
      }
      id = *freeGroupId.begin();
      freeGroupIdDel(id);
    } else {
      // The highest id starts at 0, so the first group gets 1.
      id = GroupId(highestAllocatedGroupId().value() + 1);
      highestAllocatedGroupIdIs(id);
    }
    TRACE(5, "TapAggHelper::allocateAggGroup group name: {}, id allocated: {}", name, id);
    group = std::make_shared<ToolGroup>(name, id);
    // Both maps must change together: the name finds the id, and the id finds the group.
    // `deallocateAggGroup` removes both entries.
    helperStatus_.toolGroupIs(group);
    helperStatus_.toolGroupIdIs(name, id);
  } else {
    group = helperStatus_.toolGroup(id);
    // A known group may still be waiting in the component helper; it is worked off now, and its
    // multicast destination is updated afterwards.
    if (groupCompHelper()->pendingToolGroup()->tgHas(group)) {
      TRACE(5, "TapAggHelper::allocateAggGroup Handle pending tool group: {}", name);
      groupCompHelper()->handleToolGroupInternal(id);
      in_.mcastSm->updateTapAggGroupDestination(id.value());
    }
    const MivoStatus& status = *in_.smcd->status();
    if (status.destinationHas(id) && !status.restartInProgress()) {
      TRACE(5, "TapAggHelper::allocateAggGroup Already created destination for group name: {}", name);
      // The profile is written only for a binding list that exists and is empty; a missing list is
      // skipped just like one with bindings.
      if (const auto bindings = status.portBindingList(id); bindings && bindings->portBinding.empty()) {
        translationHelper()->writeOutDestinationProfile(group);
      }
    }
  }
  // Read anew on each successful call, for new and known groups alike, so a repeated allocation
  // also picks up the settings that the name has now.
  group->idTagIs(utils()->getPmapGroupVlanId(name));
  group->dot1qStripIs(utils()->getPmapGroupDot1qStripMode(name));
  group->macAddressIs(utils()->getPmapGroupMacAddress(name));
  group->tapHeaderRemoveIs(utils()->getPmapGroupHeaderRemove(name));
  return id.value();
}

void TapAggHelper::deallocateAggGroup(U32 groupId) {
  TRACE(5, "TapAggHelper::deallocateAggGroup groupId: {}", groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const GroupId id(groupId);
  const auto group = helperStatus_.toolGroup(id);
  if (!group) {
    TRACE(3, "Can't find a group with ID {}. No need to deallocate.", groupId);
    return;
  }
  const Pelto::String name = group->name();
  // Collected before the lists below are emptied, while the group can still name its members; each
  // of them must leave the port-to-group map.
  const Pelto::Ptr<IntfIdList> members = group->memberListAll(*utils());
  for (const auto& [intf, member] : members->intf) {
    updateToolPortToGroupMap(intf, groupId, false, 0);
  }
  group->toolPortDelAll();
  group->hwLagDelAll();
  group->swLagDelAll();
  if (!group->component.empty()) {
    TRACE(3,
          "There were {} component(s) still associated to the toolGroup {} when deleting it, clearing them to avoid "
          "leaks",
          group->component.size(), groupId);
  }
  // Goes through the three types whether or not the check above found anything left. Components
  // lead back to the group through the common data, so one left attached could keep the group
  // alive after it has gone from the maps.
  for (const ToolGroupComponentType type : {compTypeRegular, compTypeEgressTruncation, compTypeNotEgressTruncation}) {
    compManager_.unsetCompForGroup(*group, type);
  }
  // A group that is about to leave the maps must not stay queued for a later handler pass.
  groupCompHelper()->dirtyToolGroupDel(group);
  helperStatus_.toolGroupDel(id);
  in_.smcd->status()->destinationDel(id);
  // The group's tap ports would go on sending to its multicast groups.
  in_.smcd->status()->portBindingListDel(id);
  // The id becomes free only after its destination and binding list are gone, so a new group under
  // the same number does not inherit them.
  freeGroupIdIs(id);
  helperStatus_.toolGroupIdDel(name);
}

void TapAggHelper::collectReleasedComponents() {
  // The same pair encloses the work in `updateGroupOutlif`; here it runs with nothing in between,
  // so no group is changed on the way.
  groupCompHelper()->handlersCommonPrelude();
  groupCompHelper()->handlersCommonPostlude();
}

// Checks by assertion only and repairs nothing.
void TapAggHelper::verifyAggGroup(U32 groupId) {
  TRACE(5, "TapAggHelper::verifyAggGroup groupId: {}", groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  QEL_ASSERT_AS(helperStatus_.toolGroup(GroupId(groupId)), "helperStatus() && helperStatus()->toolGroup( groupId )");
}

void TapAggHelper::registerGroup(const Pelto::String& name, GroupId groupId) {
  // Marked even if the group is already known, so that the replay has to confirm it either way.
  toolGroupDirtyIs(groupId);
  if (helperStatus_.toolGroupHas(groupId)) {
    return;
  }
  helperStatus_.toolGroupIs(std::make_shared<ToolGroup>(name, groupId));
  helperStatus_.toolGroupIdIs(name, groupId);
  // Ids may arrive in any order, because those passed over are kept as free. With the highest at
  // 5, registering 8 frees 6 and 7 and raises the highest to 8; registering 6 afterwards just
  // takes it out of the free set.
  if (groupId <= highestAllocatedGroupId()) {
    freeGroupIdDel(groupId);
    return;
  }
  for (U32 gap = highestAllocatedGroupId().value() + 1; gap < groupId.value(); ++gap) {
    freeGroupIdIs(GroupId(gap));
  }
  highestAllocatedGroupIdIs(groupId);
}

void TapAggHelper::updateGroupOutlif(GroupId groupId) {
  TRACE(5, "TapAggHelper::updateGroupOutlif groupId: {}", groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const MivoStatus& status = *in_.smcd->status();
  // Needs both the group and a destination; without either there is nothing published that could
  // be renewed.
  if (!helperStatus_.toolGroupHas(groupId) || !status.destinationHas(groupId)) {
    return;
  }
  groupCompHelper()->handlersCommonPrelude();
  groupCompHelper()->handleToolGroupInternal(groupId);
  groupCompHelper()->handlersCommonPostlude();
  const auto entry = in_.smcd->tunnelStatus()->groupIdOutlifMap.get(groupId);
  // The destination is looked up a second time because the handling above may have removed it. If
  // the tunnel agent has withdrawn the group's outlif, there is no entry, and the update ends with
  // the regrouping already done.
  if (!entry || !status.destinationHas(groupId)) {
    return;
  }
  TRACE(9, "updateGroupOutlif: group={} outlif={}", groupId, entry->outlif);
  translationHelper()->writeOutDestinationProfile(helperStatus_.toolGroup(groupId));
}

void TapAggHelper::forEachToolGroup(const std::function<void(GroupId)>& handler) const {
  // Steps by key instead of holding an iterator, so the handler may change the map. If it removes
  // group 5 out of 3, 5 and 8 while visiting it, the walk goes on from the value 5 and reaches 8.
  for (auto id = helperStatus_.toolGroup.keyFrom(std::nullopt); id; id = helperStatus_.toolGroup.keyAfter(*id)) {
    handler(*id);
  }
}

}  // namespace Hardware::Duve::Mivo
