#include "DuveMivo/multicast/MirrorGroupComponent.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "platform/duve/DestinationId.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MirrorGroupComponent");

namespace Hardware::Duve::Mivo {
namespace {

using Multicast::Group::GroupKey;
using Multicast::Group::McastGroupKind;

GroupKey mirrorKey(McastComponentId id) { return GroupKey{McastGroupKind::mirroring, id.value()}; }

}  // namespace

MirrorGroupComponent::~MirrorGroupComponent() { MirrorGroupComponent::doCleanup(); }

void MirrorGroupComponent::doRequestMcastGroup() {
  const McastComponentId id = componentId();
  TRACE(8, "MirrorGroupComponent::doRequestMcastGroup component: {}", id);
  QEL_ASSERT(compInUse());
  TRACE(3, "Requesting update for mcast group for component {}", id);

  const U32 vlan = id.value() + vlanBase;
  const DuveMivoCommonData& smcd = *this->smcd();
  std::vector<MrouteLib::PortVlan> ports;
  bool toCpu = false;
  bool hasHwLag = false;
  // A port that no FAP holds has no system port, and nothing to replicate to.
  const auto addPort = [&](Vorin::IntfId port) {
    if (!smcd.duveSystemStatus()->systemPhyPortId(Vorin::SubIntfId::parentIntfId(port)).valid()) {
      TRACE(5, "MirrorGroupComponent::doRequestMcastGroup port: {} is invalid.", port);
      return;
    }
    ports.push_back(MrouteLib::PortVlan{port, vlan});
  };
  for (const auto& [intf, flag] : memberPort()->intf) {
    TRACE(5, "Adding component: {} port: {}", id, intf);
    if (intf.kind() == Vorin::IntfId::Kind::cpu) {
      toCpu = true;
      continue;
    }
    if (const Pelto::Ptr<Nox::NoxLagPortList> lagPorts = smcd.lagToPort(intf)) {
      // A LAG whose members are not mapped back to it yet takes no part.
      std::vector<Vorin::IntfId> mapped;
      for (const Vorin::IntfId port : lagPorts->port) {
        if (smcd.portToLag(port) == intf) {
          mapped.push_back(port);
        }
      }
      if (mapped.size() >= 2) {
        ports.push_back(MrouteLib::PortVlan{intf, vlan});
        hasHwLag = true;
      } else if (mapped.size() == 1) {
        // The LAG's one member stands in for it, as a port target would.
        addPort(mapped.front());
      }
      continue;
    }
    addPort(intf);
  }

  // A group that replicates to nothing serves no copy, and its id would stand published for a group that a start
  // never asks for: the group is given up until a member is reachable again, which a change of the members, of a
  // target LAG or of the port map tells.
  if (ports.empty() && !toCpu) {
    TRACE(3, "Component {} reaches none of its members: withdrawing its mcast group", id);
    doCleanup();
    mcastGroupIdIs(MulticastId());
    return;
  }

  const GroupKey key = mirrorKey(id);
  Multicast::Group::Config& config = *mcastSm()->mirroringMcastConfig();
  Pelto::Ptr<Multicast::Group::Request> request = config.request(key);
  if (request) {
    TRACE(5,
          "MirrorGroupComponent::doRequestMcastGroup: Found an existing request for component {} with key={}, and "
          "request ID {}",
          id, key, request->requestId());
    request->portVlanDelAll();
  } else {
    TRACE(5, "MirrorGroupComponent::doRequestMcastGroup: Making a new request for component {} with key={}", id, key);
    request = config.requestIs(key);
  }
  request->toCpuIs(toCpu);
  for (const MrouteLib::PortVlan& port : ports) {
    request->portVlanIs(port, true);
  }

  const U32 maxMembers = smcd.duveSystemStatus()->ingressReplicationMaxMembers();
  if (hasHwLag && numMemberPorts() <= maxMembers) {
    TRACE(3, "Component {} hasHwLag && memberCount <= maxMembers. Using ingress replication.", id);
  } else {
    TRACE(3, "Component {} !hasHwLag || memberCount > maxMembers. force to use ingress only replication.", id);
  }
  requestReplicationModeIs(replicationIngress_);
  request->featureFlagIs(replicationIngress_);
  request->requestIdInc(1);
}

void MirrorGroupComponent::updateDestination() {
  TRACE(8, "MirrorGroupComponent::updateDestination() : compId: {} mcastGroup: {}", componentId(), mcastGroupId());
  const DestinationId destination(DestinationId::idTypeSnoopMulticast, mcastGroupId().value());
  smcd()->status()->mirrorMultiDestinationMapIs(componentId().value())->destinationIs(destination);
}

void MirrorGroupComponent::doCleanup() {
  TRACE(8, "MirrorGroupComponent::doCleanup Removing mcast group for component {}", componentId());
  mcastSm()->mirroringMcastConfig()->requestDel(mirrorKey(componentId()));
  smcd()->status()->mirrorMultiDestinationMapDel(componentId().value());
}

Pelto::Ptr<McastComponent> MirrorComponentManager::doCreateComponent(McastComponentId id) {
  TRACE(8, "MirrorComponentManager::doCreateComponent( compId: {} )", id);
  if (Pelto::Ptr<McastComponent> active = component(id)) {
    return active;
  }
  if (Pelto::Ptr<McastComponent> rebuilt = componentGcDel(id)) {
    return rebuilt;
  }
  return std::make_shared<MirrorGroupComponent>(id, smcd(), mcastSm());
}

Pelto::Ptr<MirrorGroupComponent> MirrorComponentManager::makeMirrorGroupComponent(S32 sessionId) {
  TRACE(8, "MirrorComponentManager::makeMirrorGroupComponent sessionId: {}", sessionId);
  const auto comp =
      std::static_pointer_cast<MirrorGroupComponent>(doCreateComponent(McastComponentId(static_cast<U16>(sessionId))));
  componentIs(comp);
  return comp;
}

void MirrorComponentManager::deleteMirrorGroupComponent(S32 sessionId) {
  TRACE(8, "MirrorComponentManager::deleteMirrorGroupComponent sessionId: {}", sessionId);
  componentDel(McastComponentId(static_cast<U16>(sessionId)));
}

void MirrorComponentManager::collectGarbage() {
  TRACE(8, "MirrorComponentManager::collectGarbage");
  for (const auto& [id, comp] : componentGc()) {
    componentPendingDeleteIs(comp);
    comp->mcastProgrammingRequiredIs(false);
    TRACE(3, "Removing mcast group for group component {}", id);
    mcastSm()->mirroringMcastConfig()->requestDel(mirrorKey(id));
  }
  componentGcDelAll();

  // What a run before this one left for sessions that went while the agent was down: no component claims it, and
  // without a rebuild none would ever collect it.
  Multicast::Group::Config& config = *mcastSm()->mirroringMcastConfig();
  for (const GroupKey& key : config.request.keys()) {
    const McastComponentId id(static_cast<U16>(key.index));
    if (key.index > 0xFFFF || (!component(id) && !componentPendingDelete(id))) {
      TRACE(3, "Removing mcast group {} that no session uses", key);
      config.requestDel(key);
    }
  }
  MivoStatus& status = *smcd()->status();
  for (const S32 index : status.mirrorMultiDestinationMap.keys()) {
    if (index < 0 || index > 0xFFFF || !component(McastComponentId(static_cast<U16>(index)))) {
      TRACE(3, "Removing multi-destination {} that no session uses", index);
      status.mirrorMultiDestinationMapDel(index);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
