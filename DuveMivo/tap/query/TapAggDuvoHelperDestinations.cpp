// Where a component's traffic goes in hardware: to one port or LAG, to a multicast group, or nowhere yet.

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {

using Nox::NoxTapAgg::ComponentKey;
using Nox::NoxTapAgg::DestinationNames;
using Nox::NoxTapAgg::noGroupId;

std::optional<U32> TapAggDuvoHelper::outlif(U16 groupId) const {
  const GroupIdOutlifMap entry = in_.smcd->tunnelStatus()->groupIdOutlifMap(GroupId(groupId));
  return entry == GroupIdOutlifMap{} ? std::nullopt : std::optional(entry.outlif.value());
}

auto TapAggDuvoHelper::copies(const ComponentKey& key, std::optional<U16> fallbackId) const -> std::vector<Copy> {
  std::vector<Copy> result;
  const auto add = [&](const DestinationNames& destination, std::optional<U16> groupId) {
    if (const auto groupOutlif = groupId ? outlif(*groupId) : std::nullopt) {
      result.push_back({destination, *groupId, *groupOutlif});
    }
  };
  if (const auto component = in_.fwdInfo->component(key)) {
    add(key.destination, component->groupId());
  }
  for (const auto& [name, properties] : key.actionSetProperties) {
    const auto groupId = in_.fwdInfo->actionSetGroupId.get(name);
    add(properties.destination, groupId ? groupId : fallbackId);
  }
  return result;
}

bool TapAggDuvoHelper::walkToolPorts(const DestinationNames& names, const std::function<bool(IntfId)>& visit) const {
  const auto offer = [&](IntfId port) { return !isValidToolPort(port) || visit(port); };
  return std::ranges::all_of(names, [&](const Pelto::String& name) {
    if (isIntfName(name)) {
      return offer(IntfId(name));
    }
    const auto group = in_.fwdInfo->toolGroupMap(name);
    return !group || std::ranges::all_of(group->toolPort(), [&](const auto& entry) { return offer(entry.first); });
  });
}

U16 TapAggDuvoHelper::countToolPorts(const ComponentKey& key, U16 limit) const {
  if (!in_.fwdInfo->componentHas(key)) {
    return 0;
  }
  std::set<MrouteLib::PortVlan> seen;
  for (const Copy& copy : copies(key, noGroupId)) {
    const bool belowLimit = walkToolPorts(copy.destination, [&](IntfId port) {
      seen.insert({port, copy.outlif});
      return seen.size() < limit;
    });
    if (!belowLimit) {
      break;
    }
  }
  return static_cast<U16>(seen.size());
}

U16 TapAggDuvoHelper::numToolPorts(const ComponentKey& key) const {
  return countToolPorts(key, std::numeric_limits<U16>::max());
}

DestinationId TapAggDuvoHelper::getDestination(const ComponentKey& key) const {
  TRACE(5, "TapAggDuvoHelper::getDestination");
  const auto component = in_.fwdInfo->component(key);
  if (!component) {
    TRACE(5, "TapAggDuvoHelper::getDestination no component");
    return {};
  }
  // This is asked for every source, so the count stops where it no longer matters.
  const U16 ports = countToolPorts(key, 2);
  DestinationId result;
  if (ports == 1 && tcamSupportsSinglePortDest()) {
    result = singlePortDestination(key);
  } else if (ports != 0) {
    result = multicastDestination(component->groupId());
  }
  TRACE(5, "TapAggDuvoHelper::getDestination destVal={} idType={}", result.destination(), result.idType());
  return result;
}

DestinationId TapAggDuvoHelper::singlePortDestination(const ComponentKey& key) const {
  DestinationId result;
  const auto takeFirst = [&](IntfId port) {
    result = isLagIntfName(port.stringValue()) ? DestinationId(in_.smcd->lagDestId(port).lagNumber)
                                               : DestinationId(DestinationId::idTypeSysPort, sppid(port));
    return false;
  };
  bool searching = walkToolPorts(key.destination, takeFirst);
  for (const auto& [name, properties] : key.actionSetProperties) {
    searching = searching && walkToolPorts(properties.destination, takeFirst);
  }
  return result;
}

DestinationId TapAggDuvoHelper::multicastDestination(U16 groupId) const {
  const auto response = in_.mcastStatus->response({Multicast::Group::McastGroupKind::tapAgg, groupId});
  // An id that no destination can hold is as good as a refusal.
  if (!response || !response->success() || response->multicastId() > DestinationId::destDrop) {
    return {};
  }
  TRACE(5, "TapAggDuvoHelper::getDestination mcastId={}", response->multicastId());
  return {DestinationId::idTypeMulticast, response->multicastId()};
}

bool TapAggDuvoHelper::compDestinationUpdated(GroupId groupId, const Pelto::String& source, bool lagMemberDeleted,
                                              const ComponentKey& key, const Mirroring::IntfList& sourceIntfs) const {
  const auto record = in_.mivoStatus->destination(groupId);
  QEL_ASSERT_AS(record, "mivoStatus()->destinationHas( groupId )");
  const auto sourceOutOfDate = [&](const auto& entry) {
    const SystemPhyPortId port = sppid(entry.first);
    return record->sourceHas(port) != (port.valid() && !lagMemberDeleted);
  };
  return !record->groupNameSetHas(source) || record->destination() != getDestination(key) ||
         record->identityTag() != key.identityTag || record->macAddress() != key.macAddress ||
         std::ranges::any_of(sourceIntfs.intf, sourceOutOfDate);
}

bool TapAggDuvoHelper::destinationNeedsUpdate(U16 groupId, const ActionSetProperties& properties) const {
  const auto record = in_.mivoStatus->destination(GroupId(groupId));
  return !record || record->identityTag() != properties.identityTag || record->macAddress() != properties.macAddress ||
         record->dot1qStrip() != properties.removeVlans;
}

void TapAggDuvoHelper::destinationVersionInc(GroupId groupId) const {
  if (const auto record = in_.mivoStatus->destination(groupId)) {
    record->versionNumInc(1);
  }
}

ComponentKey TapAggDuvoHelper::getActionSetComponentKey(const Pelto::String& name) const {
  return in_.fwdInfo->componentSourceKeyMap(TapAgg::getPmapCmapName(name));
}

auto TapAggDuvoHelper::getActionSetProperties(const Pelto::String& name) const -> ActionSetProperties {
  return getActionSetComponentKey(name).actionSetProperties[name];
}

U16 TapAggDuvoHelper::getActionSetMcastIndex(const Pelto::String& name) const {
  const auto component = in_.fwdInfo->component(getActionSetComponentKey(name));
  return component ? component->groupId() : noGroupId;
}

// A port that is no tool port, or is on no FAP, takes no copy: a start finds no action set served by it, whatever
// left it so.
VaveZirUze::GroupId TapAggDuvoHelper::getActionSetGroupId(const ComponentKey& key) const {
  const auto isOnePort = [this](const Pelto::String& name) {
    if (isIntfName(name)) {
      return isValidToolPort(IntfId(name));
    }
    const auto group = in_.fwdInfo->toolGroupMap(name);
    return group && group->toolPort.size() == 1 && isValidToolPort(group->toolPort.begin()->first);
  };
  for (const auto& [name, properties] : key.actionSetProperties) {
    if (std::ranges::any_of(properties.destination, isOnePort)) {
      return GroupId(in_.fwdInfo->actionSetGroupId(name));
    }
  }
  return {};
}

}  // namespace Hardware::Duve::Mivo
