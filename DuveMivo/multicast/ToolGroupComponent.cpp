#include "DuveMivo/multicast/ToolGroupComponent.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggTranslationHelper.h"
#include "platform/duve/SnoopProfileAllocator.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("ToolGroupComponent");

namespace Hardware::Duve::Mivo {
namespace {

using Multicast::Group::GroupKey;
using Multicast::Group::Request;

constexpr GroupAndCompType egressTruncationOf(VaveZirUze::GroupId groupId) {
  return GroupAndCompType{groupId, compTypeEgressTruncation};
}

}  // namespace

bool SnoopRefCount::refDel(const GroupAndCompType& pair) {
  const bool removed = ref(pair);
  ref.del(pair);
  return removed;
}

ToolGroupComponent::ToolGroupComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd,
                                       DuveMivoMcastSm* mcastSm, Pelto::Ptr<TapAggHelperStatus> helperStatus)
    : McastComponent(componentId, std::move(smcd), mcastSm), helperStatus_(helperStatus.get()) {}

ToolGroupComponent::~ToolGroupComponent() { ToolGroupComponent::doCleanup(); }

bool ToolGroupComponent::toolGroupDel(VaveZirUze::GroupId groupId) {
  const bool removed = toolGroup(groupId);
  toolGroup.del(groupId);
  return removed;
}

Pelto::Ptr<SnoopRefCount> ToolGroupComponent::snoopRefCount(FapId fapId) const {
  const auto entry = snoopRefCount_.find(fapId);
  return entry == snoopRefCount_.end() ? nullptr : entry->second;
}

Pelto::Ptr<SnoopRefCount> ToolGroupComponent::snoopRefCountIs(FapId fapId) {
  auto& entry = snoopRefCount_[fapId];
  if (!entry) {
    entry = std::make_shared<SnoopRefCount>(fapId);
  }
  return entry;
}

Pelto::Ptr<SnoopRefCount> ToolGroupComponent::snoopRefCountDel(FapId fapId) {
  auto removed = snoopRefCount_.extract(fapId);
  return removed ? std::move(removed.mapped()) : nullptr;
}

Pelto::Ptr<ToolGroup> ToolGroupComponent::firstToolGroup() const {
  return toolGroup.empty() ? nullptr : helperStatus_->toolGroup(toolGroup.begin()->first);
}

void ToolGroupComponent::doRequestMcastGroup() {
  const McastComponentId id = componentId();
  TRACE(8, "ToolGroupComponent::doRequestMcastGroup() : compId: {}", id);
  const U16 memberCount = numMemberPorts();
  TRACE(9, "ToolGroupComponent::doRequestMcastGroup component: {}, memberCount: {}", id, memberCount);
  QEL_ASSERT(memberCount != 0);
  QEL_ASSERT_AS(!toolGroup.empty(), "toolGroups()");

  const Pelto::Ptr<ToolGroup> tg = firstToolGroup();
  QEL_ASSERT(tg, "tool group " << toolGroup.begin()->first << " of component " << id);
  const bool hasHwLag = componentIncludesHwLag();
  const U32 maxMembers = tg->ingressReplicationMaxMembers() != 0
                             ? tg->ingressReplicationMaxMembers()
                             : smcd()->duveSystemStatus()->ingressReplicationMaxMembers();
  TRACE(3, "Component {} hasHwLag {} memberCount {} maxMembers {}", id, hasHwLag, memberCount, maxMembers);

  ReplicationMode mode = replicationDefault_;
  if (hasHwLag && memberCount <= maxMembers) {
    mode = replicationIngress_;
    TRACE(3, "Component {} hasHwLag && memberCount <= maxMembers. Using ingress replication.", id);
  } else {
    TRACE(3, "Component {} !hasHwLag || memberCount > maxMembers. Not using ingress replication.", id);
    if (usingTmTruncation()) {
      mode = replicationDefaultWithIngressSync_;
      TRACE(3,
            "TM truncation requires an entry in the ingress replication chain, so requesting "
            "replicationDefaultWithIngressSync_ for component {}",
            id);
    } else {
      TRACE(3, "Requesting replicationDefault_ for component {}", id);
    }
  }
  requestReplicationModeIs(mode);
  TRACE(3, "Requesting update for mcast group for tool component {}", id);

  Multicast::Group::Config& config = *mcastSm()->tapAggMcastConfig();
  const GroupKey key{Multicast::Group::McastGroupKind::tapAgg, id.value()};
  Pelto::Ptr<Request> request = config.request(key);
  if (request) {
    TRACE(5, "doRequestMcastGroup: Found an existing request for component {} with key={}, and request ID {}", id, key,
          request->requestId());
  } else {
    TRACE(5, "doRequestMcastGroup: Making a new request for component {} with key={}", id, key);
    request = config.requestIs(key);
  }
  request->portVlanDelAll();
  request->featureFlagIs(mode);
  addToolGroupPortsToRequest(*tg, *request);
  request->requestIdInc(1);
}

void ToolGroupComponent::addToolGroupPortsToRequest(const ToolGroup& tg, Request& request) {
  TRACE(8, "ToolGroupComponent::addToolGroupPortsToRequest toolGroup: {}", tg.name());
  for (const auto& [port, flag] : tg.toolPort) {
    if (componentIncludesMemberPort(tg.name(), port)) {
      doAddPortToRequest(request, port, port, tg.groupId());
    }
  }
  for (const auto& [lag, member] : tg.swLag) {
    if (componentIncludesMemberPort(tg.name(), lag)) {
      QEL_ASSERT_AS(member != lag, "*tp != tp.key()");
      doAddPortToRequest(request, lag, member, tg.groupId());
    }
  }
  for (const auto& [lag, member] : tg.hwLag) {
    if (componentIncludesMemberPort(tg.name(), lag)) {
      if (requestReplicationMode() == replicationIngress_) {
        doAddPortToRequest(request, lag, lag, tg.groupId());
      } else {
        QEL_ASSERT_AS(member != lag, "*tp != tp.key()");
        doAddPortToRequest(request, lag, member, tg.groupId());
      }
    }
  }
}

void ToolGroupComponent::doAddPortToRequest(Request& request, Vorin::IntfId toolPort,
                                            Vorin::IntfId toolPortOrLagPortMember, VaveZirUze::GroupId) {
  const U32 outlif = smcd()->status()->toolPortToOutLifMap(toolPort);
  if (outlif == 0) {
    TRACE(3, "Intf: {} has no outlif yet.", toolPort);
    return;
  }
  TRACE(6, "doAddPortToRequest Adding component: {} port:outLif association {}:{}", componentId(),
        toolPortOrLagPortMember, outlif);
  request.portVlanIs(MrouteLib::PortVlan{toolPortOrLagPortMember, outlif}, true);
}

bool ToolGroupComponent::componentIncludesHwLag() const {
  const Pelto::Ptr<ToolGroup> tg = firstToolGroup();
  if (!tg) {
    return false;
  }
  for (const auto& [lag, member] : tg->hwLag) {
    if (componentIncludesMemberPort(tg->name(), lag)) {
      return true;
    }
  }
  return false;
}

bool ToolGroupComponent::hasOutlif(Vorin::IntfId intf) const {
  const U32* outlif = smcd()->status()->toolPortToOutLifMap.find(intf);
  return outlif && *outlif != 0;
}

bool ToolGroupComponent::verifyMemberPorts() {
  TRACE(8, "ToolGroupComponent::verifyMemberPorts() : compId: {}", componentId());
  const Pelto::Ptr<ToolGroup> tg = firstToolGroup();
  if (!tg) {
    return false;
  }
  for (const auto& [port, flag] : tg->toolPort) {
    if (componentIncludesMemberPort(tg->name(), port) && !hasOutlif(port)) {
      TRACE(9, "verifyMemberPorts intf {} hasn't received an outlif yet. Waiting on group creation.", port);
      return false;
    }
  }
  for (const auto& [lag, member] : tg->swLag) {
    if (componentIncludesMemberPort(tg->name(), lag) && !hasOutlif(lag)) {
      TRACE(9, "verifyMemberPorts SW lag ({}) hasn't received an outlif yet. Waiting on group creation.", lag);
      return false;
    }
  }
  for (const auto& [lag, member] : tg->hwLag) {
    if (componentIncludesMemberPort(tg->name(), lag) && !hasOutlif(lag)) {
      TRACE(9, "verifyMemberPorts HW lag ({}) hasn't received an outlif yet. Waiting on group creation.", lag);
      return false;
    }
  }
  return true;
}

void ToolGroupComponent::updateDestination() {
  TRACE(8, "ToolGroupComponent::updateDestination() : compId: {}", componentId());
  // TAP aggregation hands it over before it makes its first tool group.
  const Pelto::Ptr<TapAggTranslationHelper>& translation = mcastSm()->translationHelper();
  QEL_ASSERT(translation);
  for (const VaveZirUze::GroupId groupId : toolGroup.keys()) {
    if (const Pelto::Ptr<ToolGroup> tg = helperStatus_->toolGroup(groupId)) {
      translation->writeOutDestinationProfile(tg);
    }
  }
}

void ToolGroupComponent::handleInitialized() { memberPortIs(); }

bool ToolGroupComponent::addOrUpdateToolGroupTmTruncation(VaveZirUze::GroupId groupId, ToolGroupComponentType compType,
                                                          const FapIdList& fapIdList, SnoopProfile snoopProfile) {
  TRACE(4,
        "ToolGroupComponent::addOrUpdateToolGroupTmTruncation( componentId: {}, groupId: {}, compType: {}, "
        "snoopProfile: {} )",
        componentId(), groupId, compType, snoopProfile);
  QEL_ASSERT_AS(compType == compTypeEgressTruncation, "compType == compTypeEgressTruncation()");
  bool allocated = true;
  for (const auto& [fap, listed] : fapIdList.fap) {
    const Pelto::Ptr<SnoopRefCount> refCount = snoopRefCount(fap);
    QEL_ASSERT(refCount);
    refCount->refIs(egressTruncationOf(groupId), true);
    if (refCount->snoopProfile() != noSnoop) {
      continue;
    }
    if (snoopProfile != noSnoop) {
      refCount->snoopProfileIs(snoopProfile);
      continue;
    }
    TRACE(1, "Allocation of snoop profile failed for group {} on fap {}", groupId, fap);
    const Pelto::Ptr<Destination> destination = smcd()->status()->destination(groupId);
    const Pelto::String name = destination ? destination->groupName() : "";
    if (helperStatus_->replayNoLog()) {
      TRACE(3, "LOGging disabled during restart: couldn't allocate snoop profile for group {} ({})", name, groupId);
    } else {
      Qel::log(DATAPLANE_TRUNCATION_RESOURCE_FULL, Qel::format("{} ({})", groupId, name), fap);
    }
    allocated = false;
  }
  return allocated;
}

void ToolGroupComponent::removeToolGroupTmTruncation(VaveZirUze::GroupId groupId, ToolGroupComponentType compType) {
  if (compType == compTypeEgressTruncation) {
    removeToolGroupTmTruncationInternal(groupId, compTypeEgressTruncation, nullptr);
  }
}

void ToolGroupComponent::removeToolGroupTmTruncationInternal(VaveZirUze::GroupId groupId,
                                                             ToolGroupComponentType compType,
                                                             const FapIdList* fapIdExcludeList) {
  TRACE(4, "ToolGroupComponent::removeToolGroupTmTruncationInternal( groupId: {}, compType: {} component: {} )",
        groupId, compType, componentId());
  QEL_ASSERT_AS(compType == compTypeEgressTruncation, "compType == compTypeEgressTruncation()");
  FapIdList toRelease;
  for (const auto& [fap, refCount] : snoopRefCount_) {
    if (fapIdExcludeList && fapIdExcludeList->fap(fap)) {
      continue;
    }
    TRACE(9,
          "ToolGroupComponent::removeToolGroupTmTruncationInternal removing (ToolGroup {}, compTypeEgressTruncation) "
          "from snoop refcount for component {}, FAP {} (snoop profile: {})",
          groupId, componentId(), fap, refCount->snoopProfile());
    refCount->refDel(egressTruncationOf(groupId));
    if (refCount->refs() > 0) {
      TRACE(9,
            "ToolGroupComponent::removeToolGroupTmTruncationInternal snoop profile {} has {} refs for group: {} in "
            "component {}",
            refCount->snoopProfile(), refCount->refs(), groupId, componentId());
    } else {
      TRACE(9,
            "ToolGroupComponent::removeToolGroupTmTruncationInternal releasing snoop profile {} on fap: {} for "
            "component {}",
            refCount->snoopProfile(), fap, componentId());
      toRelease.fapIs(fap, true);
    }
  }
  if (helperStatus_->replayingKeepUnusedSnoopProfiles()) {
    TRACE(8,
          "ToolGroupComponent::removeToolGroupTmTruncationInternal: skip the actual release of snoop profiles as "
          "we're in replay mode");
    return;
  }
  releaseSnoopProfiles(toRelease);
}

void ToolGroupComponent::releaseSnoopProfiles(const FapIdList& fapIdList) {
  TRACE(4, "ToolGroupComponent::releaseSnoopProfiles()");
  for (const auto& [fap, listed] : fapIdList.fap) {
    const Pelto::Ptr<SnoopRefCount> refCount = snoopRefCount(fap);
    QEL_ASSERT(refCount);
    QEL_ASSERT(refCount->refs() == 0);
    // Out of the map first: the allocator's release notification may look at the component.
    snoopRefCountDel(fap);
    if (refCount->snoopProfile() != noSnoop) {
      smcd()->snoopProfileAlloc()->releaseSnoopProfile(fap, refCount->snoopProfile());
    }
  }
}

void ToolGroupComponent::releaseUnusedSnoopProfiles() {
  TRACE(8, "ToolGroupComponent::releaseUnusedSnoopProfiles() : compId: {}", componentId());
  FapIdList unused;
  for (const auto& [fap, refCount] : snoopRefCount_) {
    if (refCount->refs() == 0) {
      TRACE(8, "Will release snoop profiles for FAP {} from component {}", fap, componentId());
      unused.fapIs(fap, true);
    }
  }
  releaseSnoopProfiles(unused);
}

void ToolGroupComponent::forceSetSnoopProfile(FapId fapId, SnoopProfile snoopProfile) {
  TRACE(8, "ToolGroupComponent::forceSetSnoopProfile( fapId: {}, snoopProfile: {} )", fapId, snoopProfile);
  const Pelto::Ptr<SnoopRefCount> refCount = snoopRefCountIs(fapId);
  QEL_ASSERT(refCount);
  if (refCount->snoopProfile() != noSnoop && refCount->snoopProfile() != snoopProfile) {
    TRACE(3, "Component {} already has snoop profile {} for FAP{}, ignoring new snoop profile {}", componentId(),
          refCount->snoopProfile(), fapId, snoopProfile);
    return;
  }
  refCount->snoopProfileIs(snoopProfile);
  smcd()->snoopProfileAlloc()->forceSnoopProfileUsed(fapId, snoopProfile);
}

void ToolGroupComponent::doCleanup() {
  TRACE(4, "ToolGroupComponent::doCleanup()");
  if (!snoopRefCount_.empty()) {
    TRACE(1,
          "Snoop ref counts hasn't been cleared by proper calls to removeToolGroupTmTruncation, cleaning in "
          "destructor");
  }
  // Emptied first: the allocator's release notification may look at the component.
  const auto held = std::exchange(snoopRefCount_, {});
  for (const auto& [fap, refCount] : held) {
    smcd()->snoopProfileAlloc()->releaseSnoopProfile(fap, refCount->snoopProfile());
  }
}

Pelto::Ptr<McastComponent> TapAggComponentManager::doCreateComponent(McastComponentId componentId) {
  TRACE(9, "TapAggComponentManager::doCreateComponent( compId: {} )", componentId);
  return std::make_shared<ToolGroupComponent>(componentId, smcd(), mcastSm(), helperStatus());
}

void TapAggComponentManager::setOrUpdateCompForGroup(ToolGroup& tg, ToolGroupComponentType compType,
                                                     const IntfIdList& intfList, Bridging::IdentityTuple idTag,
                                                     Bridging::Dot1qStrip dot1qStrip) {
  TRACE(7, "TapAggComponentManager::setOrUpdateCompForGroup( groupId: {}, compType: {} )", tg.groupId(), compType);
  if (const Pelto::Ptr<ToolGroupComponent> current = tg.component(compType)) {
    if (current->keyEqual(intfList, idTag, dot1qStrip)) {
      return;
    }
    unsetCompForGroup(tg, compType);
  }
  if (intfList.intf.empty()) {
    return;
  }
  const auto comp = std::static_pointer_cast<ToolGroupComponent>(requestComponent(intfList, idTag, dot1qStrip));
  if (!comp) {
    // No id is left: the group stays without a component of this type, and its evaluation fails.
    return;
  }
  bindGroupToComponent(*comp, tg);
  tg.componentIs(compType, comp);
}

void TapAggComponentManager::unsetCompForGroup(ToolGroup& tg, ToolGroupComponentType compType) {
  TRACE(7, "TapAggComponentManager::unsetCompForGroup( groupId: {}, compType: {} )", tg.groupId(), compType);
  const Pelto::Ptr<ToolGroupComponent> comp = tg.componentDel(compType);
  if (!comp) {
    return;
  }
  bool stillUsed = false;
  for (const auto& [type, other] : tg.component) {
    if (other->componentId() == comp->componentId()) {
      QEL_ASSERT_AS(type != compType, "compIt.key() != compType");
      stillUsed = true;
    }
  }
  comp->removeToolGroupTmTruncation(tg.groupId(), compType);
  if (!stillUsed) {
    unbindGroupFromComponent(*comp, tg);
  }
}

void TapAggComponentManager::bindGroupToComponent(ToolGroupComponent& comp, const ToolGroup& tg) {
  TRACE(4, "TapAggComponentManager::bindGroupToComponent()");
  comp.toolGroupIs(tg.groupId(), true);
}

void TapAggComponentManager::unbindGroupFromComponent(ToolGroupComponent& comp, const ToolGroup& tg) {
  TRACE(4, "TapAggComponentManager::unbindGroupFromComponent()");
  comp.toolGroupDel(tg.groupId());
  if (comp.toolGroup.empty()) {
    releaseComponent(comp.componentId());
  }
}

Pelto::Ptr<ToolGroupComponent> TapAggComponentManager::findGcComponentFromMcastId(DestinationId destId) const {
  TRACE(8, "TapAggComponentManager::findGcComponentFromMcastId( destId: {} )", destId);
  for (const auto& [id, comp] : componentGc()) {
    if (comp->mcastGroupId().value() == destId.destination()) {
      return std::static_pointer_cast<ToolGroupComponent>(comp);
    }
  }
  return nullptr;
}

McastComponentId TapAggComponentManager::findGcComponentIdFromSnoopProfile(FapId fapId,
                                                                           SnoopProfile snoopProfile) const {
  TRACE(8, "TapAggComponentManager::findGcComponentIdFromSnoopProfile( fapId: {}, snoopProfile: {} )", fapId,
        snoopProfile);
  for (const auto& [id, comp] : componentGc()) {
    const Pelto::Ptr<SnoopRefCount> refCount = static_cast<const ToolGroupComponent&>(*comp).snoopRefCount(fapId);
    if (refCount && refCount->snoopProfile() == snoopProfile) {
      return id;
    }
  }
  return McastComponentId();
}

void TapAggComponentManager::releaseUnusedSnoopProfiles() {
  TRACE(4, "TapAggComponentManager::releaseUnusedSnoopProfiles()");
  for (const Components* map : {&component(), &componentGc()}) {
    const Components components = *map;
    for (const auto& [id, comp] : components) {
      static_cast<ToolGroupComponent&>(*comp).releaseUnusedSnoopProfiles();
    }
  }
}

}  // namespace Hardware::Duve::Mivo
