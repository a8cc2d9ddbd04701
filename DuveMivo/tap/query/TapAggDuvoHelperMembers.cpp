// The members of a component's multicast request. A LAG is a member as itself, never through its ports.

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

PortVlanList TapAggDuvoHelper::getPortVlansForComponentKey(const ComponentKey& key) const {
  PortVlanList members;
  for (const Copy& copy : copies(key)) {
    walkToolPorts(copy.destination, [&](IntfId port) {
      members.portVlanIs({port, copy.outlif}, copy.groupId);
      return true;
    });
  }
  return members;
}

PortVlanList TapAggDuvoHelper::membersNamed(const ComponentKey& key, const Pelto::String& name, IntfId intf) const {
  PortVlanList members;
  for (const Copy& copy : copies(key)) {
    if (copy.destination.contains(name)) {
      members.portVlanIs({intf, copy.outlif}, copy.groupId);
    }
  }
  return members;
}

PortVlanList TapAggDuvoHelper::getSingleIntfPortVlansForComponentKey(const ComponentKey& key, IntfId intf) const {
  return membersNamed(key, intf.stringValue(), intf);
}

PortVlanList TapAggDuvoHelper::getPortVlansForPortRemoval(IntfId intf, const ComponentKey& key) const {
  PortVlanList members;
  for (const Copy& copy : copies(key)) {
    members.portVlanIs({intf, copy.outlif}, copy.groupId);
  }
  return members;
}

PortVlanList TapAggDuvoHelper::getPortVlansForToolGroupUpdate(const Pelto::Ptr<const Component>& component,
                                                              const Pelto::String& groupName, IntfId intf,
                                                              bool added) const {
  if (!component) {
    return {};
  }
  PortVlanList members = membersNamed(component->key(), groupName, intf);
  std::erase_if(members.portVlan, [](const auto& member) { return member.second == Nox::NoxTapAgg::noGroupId; });
  if (added) {
    addSingleDestination(members, component->key(), component->groupId(), groupName);
  }
  return members;
}

// A group that grows from one port to several has no request yet, and must keep the port that it has, as the copy
// that reaches it. The record names the first action set that names a port or a group of one, which need not be the
// one that reaches this port: a member of another group's outlif is a copy that the traffic never had.
void TapAggDuvoHelper::addSingleDestination(PortVlanList& members, const ComponentKey& key, U16 groupId,
                                            const Pelto::String& groupName) const {
  const auto record = in_.mivoStatus->destination(GroupId(groupId));
  const IntfId port = record ? singleDestinationPort(record->destination(), groupName) : IntfId();
  if (!port) {
    return;
  }
  const GroupId actionSetId = record->actionSetSinglePortDestGroupId();
  const U16 servedId = actionSetId.valid() ? actionSetId.value() : groupId;
  for (const Copy& copy : copies(key)) {
    const auto isOther = [&](IntfId reached) { return reached != port; };
    if (copy.groupId == servedId && !walkToolPorts(copy.destination, isOther)) {
      members.portVlanIs({port, copy.outlif}, servedId);
      return;
    }
  }
}

IntfId TapAggDuvoHelper::singleDestinationPort(const DestinationId& destination, const Pelto::String& groupName) const {
  if (destination.idType() == DestinationId::idTypeSysPort) {
    const SystemPhyPortId port(destination.destination());
    return port.valid() ? in_.smcd->sppidToIntfId(port) : IntfId();
  }
  // A LAG that had no hardware id when it was recorded has no partition either.
  if (destination.idType() != DestinationId::idTypeLag ||
      destination.partition() == LagPartition::partitionUndefined_) {
    return {};
  }
  const IntfId lag = in_.smcd->lagIdToIntfId({destination.partition(), LagNumber(destination.destination())});
  const auto group = in_.fwdInfo->toolGroupMap(groupName);
  return !isEmptyLag(lag) && group && group->toolPortHas(lag) ? lag : IntfId();
}

PortVlanList TapAggDuvoHelper::getPortVlansForRequest(const Pelto::Ptr<const Request>& request) {
  PortVlanList members;
  for (const auto& [member, flag] : request->portVlan) {
    members.portVlanIs(member, 0);
  }
  return members;
}

MrouteLib::PortVlan TapAggDuvoHelper::getPortVlanToRemove(const Pelto::Ptr<const Request>& request) const {
  const bool replaceable = request && request->portVlan.size() == 1 && tcamSupportsSinglePortDest();
  return replaceable ? request->portVlan.begin()->first : MrouteLib::PortVlan{};
}

U32 TapAggDuvoHelper::getReplicateModeForRequest(const Pelto::Ptr<const Request>& request) const {
  const auto isLag = [](const auto& entry) { return Vorin::PortChannelIntfId::isPortChannelIntfId(entry.first.intf); };
  const bool ingress = request->portVlan.size() <= in_.smcd->duveSystemStatus()->replicateModeMaxMembers() &&
                       std::ranges::any_of(request->portVlan(), isLag);
  return ingress ? Multicast::Group::replicationIngress : Multicast::Group::replicationDefault;
}

ComponentKeyList TapAggDuvoHelper::getComponentKeyListForToolPort(IntfId intf) const {
  ComponentKeyList keys;
  const auto addUsersOf = [&](const Pelto::String& name) {
    if (const auto users = in_.fwdInfo->componentDestinationKeyMap(name)) {
      keys.key.insert(users->componentKey.begin(), users->componentKey.end());
    }
  };
  addUsersOf(intf.stringValue());
  if (const auto groups = in_.fwdInfo->toolPortMap(intf)) {
    for (const auto& [groupName, flag] : groups->group) {
      addUsersOf(groupName);
    }
  }
  return keys;
}

}  // namespace Hardware::Duve::Mivo
