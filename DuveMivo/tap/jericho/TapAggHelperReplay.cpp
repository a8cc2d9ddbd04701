#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroupComponent.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/Recirculation.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"
#include "platform/statedb/Database.h"

// After a restart the generic machine marks, replays the configuration and sweeps. What the published status held
// before is marked dirty, the replay confirms what is still configured, and the sweep removes the rest.

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

/// The destination types that a snoop destination entry may carry.
bool isSnoopDestinationType(const DestinationId& destination) {
  switch (destination.idType()) {
    case DestinationId::idTypeSysPort:
    case DestinationId::idTypeLag:
    case DestinationId::idTypeMulticast:
    case DestinationId::idTypeSnoopMulticast: return true;
    default: return false;
  }
}

}  // namespace

void TapAggHelper::configReplayMark() {
  TRACE(5, "TapAggHelper::configReplayMark");
  MivoStatus& status = *in_.smcd->status();
  if (status.restartInProgress()) {
    // The replay before this one never reached its sweep: what it left is not to be trusted.
    TRACE(3, "DuveMivo started with restartInProgress already set, doing hitful restart");
    status.destinationDelAll();
    status.sessionDelAll();
    status.tapPortDelAll();
    status.toolPortDelAll();
    status.snoopDestinationMapDelAll();
    in_.smcd->hitfulRestartIs(true);
    hwInit();
    return;
  }
  TRACE(9, "restartInProgress is {}", status.restartInProgress());
  status.restartInProgressIs(true);
  Vantry::QelUtils::flushAttrLogConnections();
  TRACE(9, "Set restartInProgress to {}", status.restartInProgress());
  helperStatus_.replayingKeepUnusedSnoopProfilesIs(true);
  helperStatus_.replayNoComponentHandlingIs(true);
  helperStatus_.replayNoLogIs(true);
  helperStatus_.replayNoHandlersCommonPostludeIs(true);
  setDirtyFlags();
  hwInit();
  in_.mcastSm->rebuildComponentsFromAllMcastRequests();
  rebuildSnoopProfileInternalState();
  rebuildComponentState();
}

void TapAggHelper::setDirtyFlags() {
  const MivoStatus& status = *in_.smcd->status();
  TRACE(5, "TapAggHelper::setDirtyFlags Marking all tap ports to be dirty...");
  for (const IntfId intf : status.tapPort.keys()) {
    tapPortDirtyIs(intf);
  }
  TRACE(5, "TapAggHelper::setDirtyFlags Marking all tool ports to be dirty...");
  for (const IntfId intf : status.toolPort.keys()) {
    toolPortDirtyIs(intf);
    helperStatus_.toolPortToGroupMapIs(intf, GroupIdList());
  }
  TRACE(5, "TapAggHelper::setDirtyFlags Marking all sessions to be dirty...");
  for (const auto& [intf, session] : status.session) {
    sessionDirtyIs(intf);
    registerGroup(session.groupName, session.groupId);
  }
  TRACE(5, "TapAggHelper::setDirtyFlags Register all destination profiles groups...");
  for (const auto& [id, destination] : status.destination) {
    registerGroup(destination->groupName(), id);
  }
}

void TapAggHelper::rebuildSnoopProfileInternalState() {
  TRACE(5, "TapAggHelper::rebuildSnoopProfileInternalState");
  QEL_ASSERT_AS(in_.smcd && in_.smcd->status() && in_.smcd->snoopProfileAlloc(),
                "smcd() && smcd()->status() && smcd()->snoopProfileAlloc()");
  for (const auto& [fap, map] : in_.smcd->status()->snoopDestinationMap) {
    for (const auto& [profile, info] : std::map(map->destinationInfo())) {
      const DestinationId& destination = info.destination;
      if (!isSnoopDestinationType(destination)) {
        TRACE(3, "Destination {} doesn't have a correct group type, ignoring snoop profile {}", destination, profile);
        map->destinationInfoDel(profile);
        continue;
      }
      const auto component = compManager_.findGcComponentFromMcastId(destination);
      if (!component) {
        TRACE(3, "Cannot find a matching component for destinationId {}, ignoring snoop profile {}", destination,
              profile);
        map->destinationInfoDel(profile);
        continue;
      }
      const McastComponentId holder = compManager_.findGcComponentIdFromSnoopProfile(fap, profile);
      if (holder.valid() && holder != component->componentId()) {
        TRACE(3, "Component {} is already using snoop profile {} on FAP {}, so ignoring it for component {}", holder,
              profile, fap, component->componentId());
        map->destinationInfoDel(profile);
        continue;
      }
      component->forceSetSnoopProfile(fap, profile);
    }
  }
}

void TapAggHelper::rebuildComponentState() {
  TRACE(5, "TapAggHelper::rebuildComponentState");
  QEL_ASSERT_AS(in_.smcd && in_.smcd->status(), "smcd() && smcd()->status()");
  MivoStatus& status = *in_.smcd->status();
  for (const GroupId id : status.destination.keys()) {
    const auto bindings = status.portBindingList(id);
    if (!bindings) {
      TRACE(3, "No port binding list is found, ignoring groupId: {}", id);
      continue;
    }
    for (const auto& [sppid, binding] : std::map(bindings->portBinding())) {
      if (binding.destination.destination() == DestinationId::destNone) {
        TRACE(3, "Destination is drop, ignoring port {}", sppid);
      } else if (!compManager_.findGcComponentFromMcastId(binding.destination)) {
        TRACE(3, "Cannot find a matching component for destinationId {}, ignoring port {}", binding.destination, sppid);
        bindings->portBindingDel(sppid);
      }
    }
  }
}

void TapAggHelper::configReplaySweep() {
  TRACE(5, "TapAggHelper::configReplaySweep");
  MivoStatus& status = *in_.smcd->status();
  if (in_.smcd->hitfulRestart()) {
    sweepRecircPorts();
    sweepPortBindingLists();
    TRACE(3, "Hitful restart, skipping configReplaySweep");
    status.restartInProgressIs(false);
    TRACE(9, "Set restartInProgress to {}", status.restartInProgress());
    handleTapAggFapmask();
    return;
  }
  helperStatus_.replayNoComponentHandlingIs(false);
  helperStatus_.tcamSupportsSinglePortDestIs(utils()->tcamSupportsSinglePortDest());
  forEachToolGroup([this](GroupId id) { groupCompHelper()->handleToolGroupInternal(id); });
  compManager_.releaseUnusedSnoopProfiles();
  helperStatus_.replayingKeepUnusedSnoopProfilesIs(false);
  helperStatus_.replayNoLogIs(false);
  groupCompHelper()->handlePendingGroups();
  helperStatus_.replayNoHandlersCommonPostludeIs(false);
  sweepDirtyFlags();
  sweepRecircPorts();
  groupCompHelper()->handlersCommonPrelude();
  groupCompHelper()->handlersCommonPostlude();
  status.restartInProgressIs(false);
  TRACE(9, "Set restartInProgress to {}", status.restartInProgress());
  // The recirculation ports that the replay left standing for flags that no longer call for them go now.
  handleTapAggFapmask();
}

// A tap port that went while the agent was down still holds its recirculation port, which keeps the agent busy.
void TapAggHelper::sweepRecircPorts() {
  MivoStatus& status = *in_.smcd->status();
  for (const Pelto::String& name : in_.recircPortRequest->request.keys()) {
    if (const auto intf = IntfId::parse(name); !intf || !status.tapPortHas(*intf)) {
      TRACE(8, "TapAggHelper::sweepRecircPorts Removing recirculation request {}...", name);
      in_.recircPortRequest->requestDel(name);
    }
  }
  for (const auto& [port, intf] : std::map(status.recircPortMap())) {
    if (!status.tapPortHas(intf)) {
      status.recircPortMapDel(port);
    }
  }
}

// A hitful start keeps the port bindings while the replay programs the groups afresh, under ids of its own, and writes
// each group's bindings again with its destination. A list whose id has no destination by the sweep was written by
// no group of this start: under an id that no group took again, or one whose group has yet to reach its multicast
// group, it would go on sending its ports to multicast groups that no longer serve them.
void TapAggHelper::sweepPortBindingLists() {
  MivoStatus& status = *in_.smcd->status();
  for (const GroupId id : status.portBindingList.keys()) {
    if (!status.destinationHas(id)) {
      TRACE(8, "TapAggHelper::sweepPortBindingLists Removing port binding list {}...", id);
      status.portBindingListDel(id);
    }
  }
}

void TapAggHelper::sweepDirtyFlags() {
  MivoStatus& status = *in_.smcd->status();
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all tool groups that are still dirty...");
  for (const GroupId id : toolGroupDirty.keys()) {
    TRACE(8, "TapAggHelper::sweepDirtyFlags Removing tool group {}...", id);
    deallocateAggGroup(id.value());
  }
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all sessions that are still dirty...");
  for (const IntfId intf : sessionDirty.keys()) {
    TRACE(8, "TapAggHelper::sweepDirtyFlags Removing session {}...", intf);
    // The port must not go on naming a group whose id may be given to another.
    const auto session = status.session.get(intf);
    if (const auto tapPort = status.tapPort(intf); session && tapPort && tapPort->groupId() == session->groupId) {
      tapPort->groupIdIs(GroupId());
      // The evaluation above still counted the port among the group's sources, which a start that finds it no more
      // (a LAG whose members went while the agent was down) does not: the group is weighed again without it, as the
      // removal of a tap port's association weighs it at run time, and the postlude below republishes it.
      groupCompHelper()->handleToolGroupInternal(session->groupId);
    }
    status.sessionDel(intf);
  }
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all destinations that are still dirty...");
  for (const GroupId id : status.destination.keys()) {
    if (!helperStatus_.toolGroupHas(id)) {
      TRACE(8, "TapAggHelper::sweepDirtyFlags Removing destination {}...", id);
      status.destinationDel(id);
    }
  }
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all empty snoopDestinationMap...");
  for (const FapId fap : status.snoopDestinationMap.keys()) {
    if (status.snoopDestinationMap(fap)->destinationInfo.empty()) {
      TRACE(8, "TapAggHelper::sweepDirtyFlags Removing snoopDestinationMap for fap {}...", fap);
      status.snoopDestinationMapDel(fap);
    }
  }
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all tap ports that are still dirty...");
  for (const IntfId intf : tapPortDirty.keys()) {
    TRACE(8, "TapAggHelper::sweepDirtyFlags Removing tap port {}...", intf);
    status.tapPortDel(intf);
  }
  TRACE(5, "TapAggHelper::sweepDirtyFlags Removing all tool ports that are still dirty...");
  for (const IntfId intf : toolPortDirty.keys()) {
    TRACE(8, "TapAggHelper::sweepDirtyFlags Removing tool port {}...", intf);
    status.toolPortDel(intf);
  }
}

}  // namespace Hardware::Duve::Mivo
