/*
 * Builds the multicast group that replicates a TAP policy's traffic to its nexthop groups, and
 * publishes it under the policy's name. The manager gives each name an id and records it in the
 * status, so that a restart finds the same id. The component turns the nexthop adjacencies into a
 * request under that id, and publishes the destination once the group is valid. Removing a policy
 * undoes both, and sweep clears what earlier policies left behind.
 */
#include "DuveMivo/multicast/NexthopGroupComponent.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "platform/duve/DestinationId.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/NexthopGroup.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("NexthopGroupComponent");

namespace Hardware::Duve::Mivo {
namespace {

using Multicast::Group::GroupKey;
using Multicast::Group::McastGroupKind;

GroupKey nexthopGroupKey(McastComponentId id) { return GroupKey{McastGroupKind::tapAggNexthopGroup, id.value()}; }

/// The policy's nexthop groups; null without a configuration or an action.
Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap> nexthopGroupsOf(const NexthopGroupComponent& comp) {
  const auto& config = comp.tapAggPmapGroupConfig();
  return config ? config->tapAggInternalNexthopGroupMap(comp.pmapCmapName()) : nullptr;
}

/// The destination that `updateDestination` writes, and the only one that this component removes.
bool isMulticast(const VaveZirUze::NexthopGroupDestination& destination) {
  // Entries of another type under the same policy name are not this component's, so the cleanup
  // and the sweep test this before deleting.
  return destination.destination().idType() == DestinationId::idTypeMulticast;
}

}  // namespace

NexthopGroupComponent::NexthopGroupComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd,
                                             DuveMivoMcastSm* mcastSm,
                                             Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus)
    : McastComponent(componentId, std::move(smcd), mcastSm), nhgStatus_(std::move(nhgStatus)) {}

NexthopGroupComponent::~NexthopGroupComponent() { NexthopGroupComponent::doCleanup(); }

void NexthopGroupComponent::doRequestMcastGroup() {
  TRACE(8, "doRequestMcastGroup: componentId {}", componentId());
  // The request is emptied and filled again each time, so ports of nexthop groups that have left
  // the policy do not linger.
  const Pelto::Ptr<Multicast::Group::Request> request =
      mcastSm()->tapAggNhgMcastConfig()->requestIs(nexthopGroupKey(componentId()));
  request->portVlanDelAll();
  request->toCpuIs(false);
  const Pelto::Ptr<IntfIdList>& members = memberPortIs();
  // Here the member list is a result, not an input: it is rebuilt from the adjacencies along with
  // the request's ports.
  members->intfDelAll();

  // Without a configuration, an action or a nexthop status the request still goes out, with no
  // ports.
  if (const auto groups = nexthopGroupsOf(*this); groups && nhgStatus_) {
    for (const auto& [name, flag] : groups->nexthopGroup) {
      const Pelto::Ptr<Nox::NexthopGroupHwAdj> adjacency = nhgStatus_->nexthopGroupHwAdj(name);
      if (!adjacency) {
        continue;
      }
      // The designated via is the first with an interface; a later one is never tried.
      for (const auto& [index, via] : adjacency->via) {
        if (!via.l2Intf) {
          continue;
        }
        // An invalid outlif drops the whole nexthop group, since the break follows either way.
        // With vias of no interface, Ethernet1 with an invalid outlif and Ethernet2 with a valid
        // one, nothing is added.
        if (via.outlif != Nox::NexthopGroupHwVia::invalidOutlif) {
          members->intfIs(via.l2Intf, true);
          request->portVlanIs(MrouteLib::PortVlan{via.l2Intf, via.outlif}, true);
        }
        break;
      }
    }
  }
  requestReplicationModeIs(replicationIngress_);
  request->featureFlagIs(replicationIngress_);
  // The id is raised last, so that the new number stands for a request whose ports and flag are
  // complete.
  request->requestIdInc(1);
}

bool NexthopGroupComponent::destinationValid() const {
  // A group id alone is not enough: it can still be set while a newer request is wanted or
  // unanswered, and would then stand for the earlier port set.
  return mcastGroupId().valid() && !mcastProgrammingRequired() && !mcastProgrammingFailed() &&
         !mcastGroupRequestPending();
}

bool NexthopGroupComponent::destinationForMvGre() const {
  const auto groups = nexthopGroupsOf(*this);
  if (!groups || !nhgStatus_) {
    return false;
  }
  // One mvgre group among the policy's groups is enough to mark the whole destination.
  for (const auto& [name, flag] : groups->nexthopGroup) {
    if (nhgStatus_->allNexthopGroupType(name) == Routing::NexthopGroup::NexthopGroupType::mvgre) {
      return true;
    }
  }
  return false;
}

void NexthopGroupComponent::updateDestination() {
  TRACE(8, "updateDestination: componentId {}", componentId());
  // Returning here leaves the earlier destination published, so a pending or failed request does
  // not take it away.
  if (!destinationValid()) {
    return;
  }
  const DestinationId destination(DestinationId::idTypeMulticast, mcastGroupId().value());
  TRACE(8, "updateDestination setting destination for pmapCmap {} to mc-id {}", pmapCmapName(), mcastGroupId());
  const auto published = smcd()->status()->policyNexthopGroupDestinationIs(pmapCmapName());
  published->destinationIs(destination);
  published->mvgreIs(destinationForMvGre());
  // The version goes up on each publication, even if the group id is unchanged, and only after the
  // other fields are set.
  published->versionNumIs(published->versionNum() + 1);
}

void NexthopGroupComponent::doCleanup() {
  TRACE(8, "doCleanup: componentId {}", componentId());
  mcastSm()->tapAggNhgMcastConfig()->requestDel(nexthopGroupKey(componentId()));
  MivoStatus& status = *smcd()->status();
  // The lookup uses the policy name the component holds now, so the name must not change while a
  // destination is published under the old one.
  if (const auto published = status.policyNexthopGroupDestination(pmapCmapName());
      published && isMulticast(*published)) {
    status.policyNexthopGroupDestinationDel(pmapCmapName());
  }
}

NexthopGroupComponentManager::NexthopGroupComponentManager(Pelto::Ptr<DuveMivoCommonData> smcd,
                                                           Pelto::Ptr<TapAggHelperStatus> helperStatus,
                                                           DuveMivoMcastSm* mcastSm,
                                                           Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus)
    : ComponentManager(std::move(smcd), std::move(helperStatus), mcastSm), nhgStatus_(std::move(nhgStatus)) {
  // The base constructor has already run its own handleInitialized; this call adds only the
  // reservation of ids.
  NexthopGroupComponentManager::handleInitialized();
}

void NexthopGroupComponentManager::handleInitialized() {
  TRACE(8, "handleInitialized");
  // Ids published before a restart stay with their policies.
  for (const auto& [name, id] : smcd()->status()->sourceComponentIdMap) {
    // Without the reservation, alloc could give a new policy an id that a recorded one still owns,
    // and both would write the same request key.
    componentIdAllocator_.reserve(id);
  }
}

Pelto::Ptr<McastComponent> NexthopGroupComponentManager::doCreateComponent(McastComponentId id) {
  TRACE(8, "doCreateComponent: componentId {}", id);
  // An active component is reused, so its request and group carry on. One of another class answers
  // null.
  const Pelto::Ptr<McastComponent> active = component(id);
  if (!active) {
    return std::make_shared<NexthopGroupComponent>(id, smcd(), mcastSm(), nhgStatus_);
  }
  return std::dynamic_pointer_cast<NexthopGroupComponent>(active) ? active : nullptr;
}

Pelto::Ptr<NexthopGroupComponent> NexthopGroupComponentManager::createNexthopGroupComponent(
    const Pelto::String& pmapCmapName, Pelto::Ptr<const TapAgg::PmapGroupConfig> tapAggPmapGroupConfig) {
  TRACE(8, "createNexthopGroupComponent: pmapCmapName {}", pmapCmapName);
  MivoStatus& status = *smcd()->status();
  McastComponentId id;
  // A name that is already recorded keeps its id, after a restart or on a repeated call. The
  // request key is built from the id, so it stays the same too.
  if (const U16* known = status.sourceComponentIdMap.find(pmapCmapName)) {
    id = McastComponentId(*known);
  } else {
    const std::optional<U32> number = componentIdAllocator_.alloc();
    if (!number) {
      TRACE(1, "createNexthopGroupComponent: no component id is left for pmapCmap {}", pmapCmapName);
      return nullptr;
    }
    id = McastComponentId(*number);
    // Recording the id in the status is what lets handleInitialized reserve it on the next start.
    status.sourceComponentIdMapIs(pmapCmapName, id.value());
  }
  const auto comp = std::static_pointer_cast<NexthopGroupComponent>(doCreateComponent(id));
  comp->pmapCmapNameIs(pmapCmapName);
  comp->tapAggPmapGroupConfigIs(std::move(tapAggPmapGroupConfig));
  componentIs(comp);
  return comp;
}

void NexthopGroupComponentManager::removeNexthopGroupComponent(const Pelto::String& pmapCmapName) {
  TRACE(8, "removeNexthopGroupComponent: pmapCmapName {}", pmapCmapName);
  MivoStatus& status = *smcd()->status();
  const U16* known = status.sourceComponentIdMap.find(pmapCmapName);
  if (!known) {
    return;
  }
  // The id is copied out because known points into the map, whose entry is deleted below.
  const McastComponentId id(*known);
  // The last reference takes the request and the multicast destination with it.
  componentDel(id);
  status.sourceComponentIdMapDel(pmapCmapName);
  // The id is freed after the component is dropped. In the other order, a new owner's request
  // could be withdrawn by the old component's cleanup, which uses the same key.
  componentIdAllocator_.free(id.value());
  mcastSm()->mcastAuditTimerActiveForComponentDel(id);
}

// Run this only after the components of the live policies have been created: a name or request
// without an active component counts as stale and is removed.
void NexthopGroupComponentManager::sweep() {
  TRACE(8, "sweep");
  Multicast::Group::Config& config = *mcastSm()->tapAggNhgMcastConfig();
  if (const auto& answers = mcastSm()->mcastStatus()) {
    for (const GroupKey& key : answers->response.keys()) {
      // The range test must come before the conversion to a 16-bit id: index 65537 would become 1
      // and pass for component 1.
      if (key.kind == mcastGroupKind() && (key.index > 0xFFFF || !component(McastComponentId(key.index)))) {
        TRACE(8, "sweep removing stale entry for componentId {}", key.index);
        config.requestDel(key);
      }
    }
  }
  MivoStatus& status = *smcd()->status();
  for (const Pelto::String& name : status.sourceComponentIdMap.keys()) {
    // The id is read before the entry goes, because freeing it and building the request key both
    // need it.
    const McastComponentId id(status.sourceComponentIdMap(name));
    if (component(id)) {
      continue;
    }
    TRACE(8, "sweep removing stale entry for pmapCmap {}", name);
    status.sourceComponentIdMapDel(name);
    componentIdAllocator_.free(id.value());
    config.requestDel(nexthopGroupKey(id));
    // No component exists to clean up for this name, so the sweep removes the published
    // destination itself, with the same type test as doCleanup.
    if (const auto published = status.policyNexthopGroupDestination(name); published && isMulticast(*published)) {
      status.policyNexthopGroupDestinationDel(name);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
