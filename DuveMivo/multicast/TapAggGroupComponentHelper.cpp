/*
 * Recomputes tool groups from the current configuration and leaves publishing to a common end
 * step. The handlers differ in how they find the groups: by id, by tool port, by a tap port's
 * default group, or by the names its policies give their groups. These paths meet in
 * handleToolGroupInternal, which marks the group dirty and adds it to the pending list or takes it
 * out. handlersCommonPostlude then retries pending groups if a snoop profile came free,
 * republishes the dirty ones and collects unused components, in that order. Two replay flags
 * switch off the recomputation and the end step separately.
 */
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Simulation.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "platform/duve/SnoopProfileAllocator.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/PolicyMap.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("TapAggGroupComponentHelper");

namespace Hardware::Duve::Mivo {
namespace {

// An interface without an entry reads as the empty string, the same as "no policy", and the lookup
// inserts nothing.
Pelto::String cached(const std::map<Vorin::IntfId, Pelto::String>& cache, Vorin::IntfId intf) {
  const auto entry = cache.find(intf);
  return entry == cache.end() ? Pelto::String() : entry->second;
}

// Extracting the node lets the name be moved out while the entry goes; a missing key gives an
// empty node and so an empty name.
Pelto::String uncache(std::map<Vorin::IntfId, Pelto::String>& cache, Vorin::IntfId intf) {
  auto removed = cache.extract(intf);
  return removed ? std::move(removed.mapped()) : Pelto::String();
}

}  // namespace

TapAggGroupComponentHelper::TapAggGroupComponentHelper(Pelto::Ptr<DuveMivoCommonData> smcd,
                                                       Pelto::Ptr<TapAggHelperStatus> helperStatus,
                                                       Pelto::Ptr<TapAggComponentManager> compManager,
                                                       Pelto::Ptr<DuveMivoMcastSm> mcastSm,
                                                       Pelto::Ptr<const TapAggUtils> utils)
    : smcd_(std::move(smcd)),
      helperStatus_(std::move(helperStatus)),
      compManager_(std::move(compManager)),
      mcastSm_(std::move(mcastSm)),
      utils_(std::move(utils)) {
  handleInitialized();
}

TapAggGroupComponentHelper::~TapAggGroupComponentHelper() = default;

// The pending list has to exist before the first handler runs, since handleToolGroupInternal
// dereferences it on success and on failure.
void TapAggGroupComponentHelper::handleInitialized() {
  TRACE(0, "handleInitialized");
  pendingToolGroup_ = ToolGroupList::ToolGroupListIs();
}

Pelto::String TapAggGroupComponentHelper::tapAggIntfConfigCache(Vorin::IntfId intfId) const {
  return cached(tapAggIntfCache_, intfId);
}

Pelto::String TapAggGroupComponentHelper::tapAggIntfConfigCacheDel(Vorin::IntfId intfId) {
  return uncache(tapAggIntfCache_, intfId);
}

Pelto::String TapAggGroupComponentHelper::tapAggIvrelIntfConfigCache(Vorin::IntfId intfId) const {
  return cached(tapAggIvrelIntfCache_, intfId);
}

Pelto::String TapAggGroupComponentHelper::tapAggIvrelIntfConfigCacheDel(Vorin::IntfId intfId) {
  return uncache(tapAggIvrelIntfCache_, intfId);
}

// Covers both ways a tap port feeds tool groups, its default group and its policies. The shared
// postlude comes last, so a group reached by both ways is dirty once and is republished once.
void TapAggGroupComponentHelper::handleTapPort(Vorin::IntfId intfId) {
  TRACE(6, "handleTapPort( intfId: {} )", intfId);
  handlersCommonPrelude();
  handleTapPortDefaultRuleInternal(intfId);
  handleTapPortPmapRulesInternal(intfId);
  handlersCommonPostlude();
}

void TapAggGroupComponentHelper::handleTapPortDefaultGroup(Vorin::IntfId intfId) {
  TRACE(6, "handleTapPortDefaultGroup( intfId: {} )", intfId);
  handlersCommonPrelude();
  handleTapPortDefaultRuleInternal(intfId);
  handlersCommonPostlude();
}

void TapAggGroupComponentHelper::handleToolPort(Vorin::IntfId intfId) {
  TRACE(6, "handleToolPort( intfId: {} )", intfId);
  handlersCommonPrelude();
  const GroupIdList groups = helperStatus_->toolPortToGroupMap(intfId);
  for (const auto& [groupId, flag] : groups.group()) {
    handleToolGroupInternal(groupId);
  }
  handlersCommonPostlude();
}

void TapAggGroupComponentHelper::handleToolGroup(VaveZirUze::GroupId groupId) {
  TRACE(6, "handleToolGroup( groupId: {} )", groupId);
  handlersCommonPrelude();
  handleToolGroupInternal(groupId);
  handlersCommonPostlude();
}

// Recomputes the groups of the old policy and of the new one, as the interface leaves the first
// and joins the second. From 'a' to 'b' both are handled and the cache ends at 'b'; an empty new
// name handles 'a' alone and leaves no entry.
void TapAggGroupComponentHelper::handleTapPortPmapChange(Vorin::IntfId intfId, const Pelto::String& newPmapName,
                                                         TapAgg::PolicyFeatureType feature) {
  TRACE(6, "handleTapPortPmapChange( intfId: {}, newPmapName: '{}', feature: {} )", intfId, newPmapName, feature);
  handlersCommonPrelude();
  auto& cache = feature == TapAgg::PolicyFeatureType::policyMap ? tapAggIntfCache_ : tapAggIvrelIntfCache_;
  // Taken by value: the cache entry is erased or overwritten before the last trace reads the old
  // name.
  const Pelto::String oldPmapName = cached(cache, intfId);
  if (!oldPmapName.empty()) {
    handlePmapRulesInternal(oldPmapName, feature);
    cache.erase(intfId);
  }
  if (!newPmapName.empty()) {
    handlePmapRulesInternal(newPmapName, feature);
    cache[intfId] = newPmapName;
  }
  handlersCommonPostlude();
  TRACE(9, "handleTapPortPmapChange changed from pmap '{}' to '{}' for {}", oldPmapName, newPmapName, intfId);
}

// Refreshes a single capability flag in the helper status and keeps no count of its calls, so
// inner steps may run it again within a handler.
void TapAggGroupComponentHelper::handlersCommonPrelude() {
  TRACE(9, "handlersCommonPrelude");
  // The allocator's flag stays raised until a postlude has retried the pending groups: a prelude that runs again
  // within one handler must not hide a release from it.
  helperStatus_->tcamSupportsSinglePortDestIs(utils_->tcamSupportsSinglePortDest());
}

// Decides between two layouts for the group. Either one regular component carries the whole member
// list, or the members are split into an egress-truncation and a not-egress-truncation component.
// Types that the chosen layout does not use are unset in the same pass, so a group can change
// layout at any call. During a replay, or for an invalid or unknown id, it returns before it
// touches the components, the dirty set or the pending list.
void TapAggGroupComponentHelper::handleToolGroupInternal(VaveZirUze::GroupId groupId) {
  TRACE(7, "handleToolGroupInternal( groupId: {} )", groupId);
  if (helperStatus_->replayNoComponentHandling()) {
    TRACE(8, "Skipping handleToolGroupInternal while replaying");
    return;
  }
  if (!groupId.valid()) {
    return;
  }
  const Pelto::Ptr<ToolGroup> group = helperStatus_->toolGroup(groupId);
  if (!group) {
    return;
  }

  // Preliminary phase: the members, and which of them truncate on egress.
  const Pelto::Ptr<IntfIdList> members = group->memberListForComp(*utils_);
  const bool tunnel = utils_->isForTapTunnel(*group);
  const Pelto::Ptr<IntfIdList> tapPorts = utils_->getTapPortsForGroup(*group);
  FapIdList groupFaps;
  updateFapIdList(*tapPorts, groupFaps);
  TRACE(9, "handleToolGroupInternal Preliminary phase, num non-ingress truncation faps: {}", groupFaps.fap.size());
  IntfIdList truncated;
  IntfIdList others;
  // Without a FAP that needs truncation on egress the split is pointless: both lists stay empty
  // and the regular layout below takes the full member list. In the split layout, a member without
  // a tool port configuration lands in neither list.
  if (!groupFaps.fap.empty()) {
    for (const auto& [port, flag] : members->intf) {
      const Pelto::Ptr<const VaveZirUze::ToolPortConfig> config = utils_->getToolPortCfg(*group, port);
      if (!config) {
        TRACE(3, "Could not find configuration for tool interface {}, skipping it.", port);
        continue;
      }
      (config->truncate() != 0 ? truncated : others).intfIs(port, true);
    }
  }
  TRACE(9,
        "handleToolGroupInternal Preliminary phase, num egress truncated ports: {}, num non-egress truncated ports: "
        "{}",
        truncated.intf.size(), others.intf.size());

  TRACE(9, "handleToolGroupInternal Update regular/ingressTruncation comp phase");
  // Example: one tap port on FAP 3 and members 10, which truncates, and 11, which does not. The
  // egress-truncation component gets {10}, the not-egress-truncation one {11}, and the regular one
  // is unset. If 10 stops truncating, the regular component takes {10, 11} and the other two are
  // unset.
  const bool egressTruncation = !groupFaps.fap.empty() && !truncated.intf.empty();
  bool needsNotEgressTruncation = false;
  // Set when a type that was given members is left without a component: no component id was free for it.
  bool refused = false;
  if (egressTruncation) {
    needsNotEgressTruncation = !others.intf.empty();
    compManager_->unsetCompForGroup(*group, compTypeRegular);
  } else if (!tapPorts->intf.empty() || tunnel) {
    compManager_->setOrUpdateCompForGroup(*group, compTypeRegular, *members, group->idTag(), group->dot1qStrip());
    // An empty member list is not a refusal, as there is nothing to serve.
    refused = !members->intf.empty() && !group->component(compTypeRegular);
  } else {
    compManager_->unsetCompForGroup(*group, compTypeRegular);
  }

  TRACE(9, "handleToolGroupInternal Update egressTruncation comp phase");
  bool snoopOutcome = true;
  if (egressTruncation) {
    TRACE(9, "handleToolGroupInternal We have egress truncation");
    compManager_->setOrUpdateCompForGroup(*group, compTypeEgressTruncation, truncated, group->idTag(),
                                          group->dot1qStrip());
    // Without a free component id there is none; the group then waits in the pending list.
    if (const Pelto::Ptr<ToolGroupComponent> comp = group->component(compTypeEgressTruncation)) {
      comp->removeToolGroupTmTruncationInternal(groupId, compTypeEgressTruncation, &groupFaps);
      // This runs after the component has its new members and may touch other tool groups too,
      // because the profile is shared by the groups that use the component.
      snoopOutcome = generateCommonSnoopProfileInternal(*comp);
    } else {
      refused = true;
    }
  } else {
    TRACE(9, "handleToolGroupInternal We don't have egress truncation");
    if (group->component(compTypeEgressTruncation)) {
      compManager_->unsetCompForGroup(*group, compTypeEgressTruncation);
    }
  }

  TRACE(9, "handleToolGroupInternal Update notEgressTruncation comp phase");
  if (needsNotEgressTruncation) {
    TRACE(9, "handleToolGroupInternal We have some non-egress truncated ports");
    compManager_->setOrUpdateCompForGroup(*group, compTypeNotEgressTruncation, others, group->idTag(),
                                          group->dot1qStrip());
    refused = refused || !group->component(compTypeNotEgressTruncation);
  } else {
    TRACE(9,
          "handleToolGroupInternal We either don't use egress truncation or don't have any non-egress truncated ports");
    compManager_->unsetCompForGroup(*group, compTypeNotEgressTruncation);
  }

  // Marked even when the group could not be fully served, so that the postlude publishes what it
  // has now, or removes its destination if no component is left.
  dirtyToolGroupIs(group, true);
  // A group is pending for one of three reasons: a FAP got no snoop profile, a component type was
  // refused, or the group has members but no component. An earlier failure is cleared as soon as a
  // pass ends with none of these.
  const bool unserved = refused || (!members->intf.empty() && group->component.empty());
  if (snoopOutcome && !unserved) {
    TRACE(9, "handleToolGroupInternal All snoop profile allocations went fine");
    pendingToolGroup_->tgDel(group);
  } else {
    TRACE(9, "handleToolGroupInternal Some snoop profile allocations failed");
    pendingToolGroup_->tgIs(group, true);
  }
}

// Adds to the list without clearing it, which lets a caller gather the FAPs of several groups by
// repeated calls. Ports that share a FAP give one entry. A port that has its ids but no tap port
// configuration is left out and, unlike one without ids, is not marked pending.
void TapAggGroupComponentHelper::updateFapIdList(const IntfIdList& tapPortList, FapIdList& fapIdList) {
  for (const auto& [intf, flag] : tapPortList.intf) {
    const SystemPhyPortId sppid = utils_->sppidForIntf(intf);
    const FapId fap = utils_->fapIdForIntf(intf);
    if (!sppid.valid() || !fap.valid()) {
      helperStatus_->pendingTapPortIs(intf, true);
      continue;
    }
    if (!smcd_->status()->tapPort(intf)) {
      TRACE(3, "Could not find configuration for tap interface {}, skipping it.", intf);
      continue;
    }
    TRACE(9, "updateFapIdList: adding fap {} from port {}", fap, intf);
    fapIdList.fapIs(fap, true);
  }
}

// Tries to keep the profile that the component already holds and extend it to the new FAPs; if
// that fails, it gives the held profiles back and requests one for the full set. The result tells
// the caller whether the group has to wait in the pending list.
bool TapAggGroupComponentHelper::generateCommonSnoopProfileInternal(ToolGroupComponent& comp) {
  TRACE(9, "generateCommonSnoopProfileInternal componentId: {}", comp.componentId());
  std::vector<Pelto::Ptr<ToolGroup>> users;
  for (const auto& [groupId, flag] : comp.toolGroup) {
    const Pelto::Ptr<ToolGroup> user = helperStatus_->toolGroup(groupId);
    // The component's own list is checked against the group's current choice: a group that has
    // since moved to another component must not add its FAPs here.
    if (user && user->component(compTypeEgressTruncation).get() == &comp) {
      users.push_back(user);
    }
  }

  // The union over the users, since they share one profile: with one group tapping on FAP 1 and
  // another on FAP 2, the profile has to hold on both.
  FapIdList componentFaps;
  for (const Pelto::Ptr<ToolGroup>& user : users) {
    updateFapIdList(*utils_->getTapPortsForGroup(*user), componentFaps);
  }
  FapIdList missingFaps;
  SnoopProfile common = noSnoop;
  // Sorts the FAPs into those that hold the common profile and those that still lack one. If FAPs
  // 1 and 2 hold profile 3 and FAP 4 is new, common becomes 3 and missingFaps {4}.
  for (const auto& [fap, listed] : componentFaps.fap) {
    const Pelto::Ptr<SnoopRefCount> refCount = comp.snoopRefCountIs(fap);
    const SnoopProfile snoopProfile = refCount->snoopProfile();
    if (snoopProfile == noSnoop) {
      missingFaps.fapIs(fap, true);
      continue;
    }
    // Entries that hold a profile must agree. Profile 3 on one FAP and 5 on another would leave no
    // single value to extend to the missing ones.
    QEL_ASSERT_AS(common == noSnoop || common == snoopProfile,
                  "( snoopProfile == SnoopProfile::noSnoop() ) || ( snoopProfile == refCount->snoopProfile() )");
    common = snoopProfile;
  }

  SnoopProfileAllocator& allocator = *smcd_->snoopProfileAlloc();
  // The allocator is asked just for the missing FAPs, as the others hold the profile already. With
  // no common profile the test stops early and the request further down does the work.
  if (common != noSnoop && !allocator.maybeAllocateSnoopProfile(missingFaps, common)) {
    // The profile is taken on some new FAP: start over with one that is free on all of them.
    for (const VaveZirUze::GroupId groupId : comp.toolGroup.keys()) {
      comp.removeToolGroupTmTruncation(groupId, compTypeEgressTruncation);
    }
    // During a replay the entries keep their profiles, which nothing would give back once they are overwritten.
    for (const auto& [fap, refCount] : comp.snoopRefCount()) {
      // Entries still referenced, or already back at noSnoop after the removals above, are
      // skipped, so a profile is not released twice. The entry is cleared before its profile goes
      // back to the allocator.
      if (refCount->refs() == 0 && refCount->snoopProfile() != noSnoop) {
        const SnoopProfile held = refCount->snoopProfile();
        refCount->snoopProfileIs(noSnoop);
        allocator.releaseSnoopProfile(fap, held);
      }
    }
    common = allocator.requestSnoopProfile(componentFaps);
    // The entries take the new profile before the users are added again below.
    for (const auto& [fap, listed] : componentFaps.fap) {
      comp.snoopRefCountIs(fap)->snoopProfileIs(common);
    }
  }
  if (common == noSnoop) {
    common = allocator.requestSnoopProfile(componentFaps);
  }

  bool allocated = true;
  // A failure does not end the loop: the remaining users were possibly stripped of their
  // truncation above and still need it restored.
  for (const Pelto::Ptr<ToolGroup>& user : users) {
    FapIdList userFaps;
    updateFapIdList(*utils_->getTapPortsForGroup(*user), userFaps);
    if (!comp.addOrUpdateToolGroupTmTruncation(user->groupId(), compTypeEgressTruncation, userFaps, common)) {
      allocated = false;
    }
  }
  return allocated;
}

void TapAggGroupComponentHelper::handleToolGroupByNameInternal(const Pelto::String& groupName) {
  TRACE(7, "handleToolGroupByNameInternal( groupName: {} )", groupName);
  // An unknown name becomes a default id, which is ignored here; policies may well have classes
  // for which no tool group exists.
  const VaveZirUze::GroupId groupId = helperStatus_->toolGroupId.get(groupName).value_or(VaveZirUze::GroupId());
  if (groupId.valid()) {
    handleToolGroupInternal(groupId);
  } else {
    TRACE(5, "ToolGroup {} not found, ignoring.", groupName);
  }
}

// Finds the policy's groups by name in three steps: the group of each class, the groups of that
// class's action sets, and then groups of the policy whose class it does not contain. A missing
// policy is traced but does not end the method, because the last step still applies to it.
void TapAggGroupComponentHelper::handlePmapRulesInternal(const Pelto::String& pmapName,
                                                         TapAgg::PolicyFeatureType feature) {
  TRACE(7, "handlePmapRulesInternal( pmapName: '{}' feature: '{}' )", pmapName, feature);
  if (pmapName.empty()) {
    return;
  }
  const TapAggUtils::Inputs& in = utils_->inputs();
  const auto& types =
      feature == TapAgg::PolicyFeatureType::trafficPolicy ? in.tapAggIvrelPmapTypeConfig : in.tapAggPmapTypeConfig;
  const Pelto::Ptr<PolicyMap::PolicyMapConfig> pmap = types->pmap(pmapName);
  const Pelto::Ptr<PolicyMap::PolicyMapSubConfig> current = pmap ? pmap->currCfg() : nullptr;
  if (!current) {
    TRACE(3, "Non-existing policy-map `{}', skipping it.", pmapName);
  }
  handlersCommonPrelude();
  const auto& groupIds = helperStatus_->toolGroupId;
  const std::vector<Pelto::String> classes = current ? current->classAction.keys() : std::vector<Pelto::String>{};
  for (const Pelto::String& className : classes) {
    handleToolGroupByNameInternal(TapAgg::pmapGroupName(feature, pmapName, className));
    // The groups of the class's action sets send from the interfaces that the policy is applied to, as the class's own.
    const Pelto::String actionSets = TapAgg::actionSetGroupName(feature, pmapName, className, "");
    // Relies on the names being sorted, so that those with the same prefix are adjacent. The scan
    // starts at the first name not below the prefix and stops at the first that does not begin
    // with it.
    for (auto name = groupIds.keyFrom(actionSets); name && name->starts_with(actionSets);
         name = groupIds.keyAfter(*name)) {
      handleToolGroupByNameInternal(*name);
    }
  }
  // So does a group that the steering names for a class that the policy lacks, or for a policy that does not exist:
  // its tap ports are the policy's interfaces all the same (TapAggUtils::getTapPortsForGroup).
  const TapAggUtils::GroupPolicy wanted{.feature = feature, .policy = pmapName};
  for (const Pelto::String& name : groupIds.keys()) {
    // Classes that the policy has were handled in the loop above, so their groups are skipped
    // here. With class c1 in the policy and groups for c1 and c9, this loop handles c9. Without a
    // policy, classOfPolicy is false throughout and the comparison alone decides.
    const bool classOfPolicy = current && current->classAction.has(TapAgg::lastName(TapAgg::getPmapCmapName(name)));
    if (!classOfPolicy && TapAggUtils::policyOfGroup(name) == wanted) {
      handleToolGroupByNameInternal(name);
    }
  }
}

void TapAggGroupComponentHelper::handleTapPortPmapRulesInternal(Vorin::IntfId intfId) {
  TRACE(7, "handleTapPortPmapRulesInternal( intfId: {} )", intfId);
  const TapAggUtils::Inputs& in = utils_->inputs();
  // An interface may have a policy of both kinds. An empty name makes handlePmapRulesInternal
  // return at once, so neither has to be checked first.
  const auto handleRulesOf = [&](Vorin::IntfId intf) {
    handlePmapRulesInternal(in.tapAggIntfConfig->intf(intf), TapAgg::PolicyFeatureType::policyMap);
    handlePmapRulesInternal(in.tapAggIvrelIntfConfig->intf(intf), TapAgg::PolicyFeatureType::trafficPolicy);
  };
  // A policy applied to the port itself sends from it also while it is a member of a LAG
  // (TapAggUtils::getTapPortsForGroup): a member that becomes a tap port with its LAG is in those groups too.
  handleRulesOf(intfId);
  if (const Vorin::IntfId lag = utils_->portToLag(intfId)) {
    TRACE(7, "{} is a LAG  member, so also using LAG interface: {}", intfId, lag);
    handleRulesOf(lag);
  }
}

// A port without a tap configuration has no default group. One whose configuration holds an
// invalid group id passes through here and is dropped by handleToolGroupInternal.
void TapAggGroupComponentHelper::handleTapPortDefaultRuleInternal(Vorin::IntfId intfId) {
  TRACE(7, "handleTapPortDefaultRuleInternal( intfId: {} )", intfId);
  const Pelto::Ptr<VaveZirUze::TapPortConfig> tapPort = smcd_->status()->tapPort(intfId);
  if (!tapPort) {
    return;
  }
  handlersCommonPrelude();
  handleToolGroupInternal(tapPort->groupId());
}

void TapAggGroupComponentHelper::handlePendingGroups() {
  TRACE(7, "handlePendingGroups");
  // The list is swapped for an empty one first, because handleToolGroupInternal edits
  // pendingToolGroup_ while this loop runs. A group that fails again goes into the new list and
  // waits for the next release, so the loop ends after one try per group.
  const Pelto::Ptr<ToolGroupList> pending = std::exchange(pendingToolGroup_, ToolGroupList::ToolGroupListIs());
  for (const auto& [group, flag] : pending->tg()) {
    // Looked up again by id rather than used directly, so a group that the helper status no longer
    // knows drops out of the pending list.
    handleToolGroupInternal(group->groupId());
  }
}

void TapAggGroupComponentHelper::handlersCommonPostlude() {
  TRACE(9, "handlersCommonPostlude");
  // Returning here keeps the dirty set, the pending list, the release flag and the unused
  // components as they are, for the first postlude after the replay to work through.
  if (helperStatus_->replayNoHandlersCommonPostlude()) {
    TRACE(8, "Skipping handlersCommonPostlude while replaying");
    return;
  }
  SnoopProfileAllocator& allocator = *smcd_->snoopProfileAlloc();
  if (allocator.snoopProfileReleased()) {
    // Lowered before the retry, so that a release caused by the retry itself raises it again and
    // is seen by the next postlude. The retry also has to come before the dirty set is taken
    // below, or the groups it changes would not be republished in this pass.
    allocator.snoopProfileReleasedIs(0);
    handlePendingGroups();
  }
  if (!inSimulation()) {
    QEL_ASSERT_AS(mcastSm_->alreadyRequestedComponents() == 0,
                  "mcastSm()->alreadyRequestedComponents() == 0 && \"map should be empty\"");
  }
  // The check is on just for the republishing loop. The map is emptied before it goes off again,
  // which is what the assertion above expects of the next handler.
  mcastSm_->checkAlreadyRequestedComponentIs(true);
  // A copy: republishing may make a group fail again, and it does not touch the dirty set.
  const auto dirty = std::exchange(dirtyToolGroup_, {});
  for (const auto& [group, flag] : dirty) {
    TRACE(5, "handlersCommonPostlude Handling dirty ToolGroup {}", group->name());
    mcastSm_->updateTapAggGroupDestination(group->groupId());
    if (group->component.empty()) {
      TRACE(5, "handlersCommonPostlude: Removing MivoStatus destination for group {}, ID {}", group->name(),
            group->groupId());
      smcd_->status()->destinationDel(group->groupId());
      // Its tap ports would go on sending to the multicast groups of its old components, whose ids come free.
      smcd_->status()->portBindingListDel(group->groupId());
    }
  }
  mcastSm_->alreadyRequestedComponentDelAll();
  mcastSm_->checkAlreadyRequestedComponentIs(false);
  // Last, once the dirty groups have been republished from their present components, so that
  // multicast groups are withdrawn after their former users have moved off them.
  collectGarbage();
}

void TapAggGroupComponentHelper::collectGarbage() {
  TRACE(7, "collectGarbage");
  // Held by value, so the loop does not depend on what deleteComponent does to the manager's own
  // list.
  const auto garbage = compManager_->componentGc();
  for (const auto& [id, comp] : garbage) {
    compManager_->componentPendingDeleteIs(comp);
    comp->mcastProgrammingRequiredIs(false);
    TRACE(3, "Removing mcast group for tool group component {}", id);
    // The request is keyed by group kind and component id, so it has to go before deleteComponent
    // gives up the id: a later component with the same id would use the same key.
    mcastSm_->tapAggMcastConfig()->requestDel(Multicast::Group::GroupKey{compManager_->mcastGroupKind(), id.value()});
    comp->mcastGroupIdIs(MulticastId());
    compManager_->deleteComponent(id);
  }
  compManager_->componentGcDelAll();
}

}  // namespace Hardware::Duve::Mivo
