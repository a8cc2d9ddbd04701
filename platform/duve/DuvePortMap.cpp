/*
 * Copies the Duve status into an agent's port data and tells the helper what differs. Status
 * events mark ports or the FAP set as stale and schedule the task; a new version runs the update
 * at once. An update settles the FAPs first and then the ports, since a port is kept only on a FAP
 * that the data holds. Old places go to the changed data, which is emptied once the helper has
 * been called.
 */
#include "platform/duve/DuvePortMap.h"

namespace Hardware::Duve {
namespace {

/// All that the port data knows of one port.
struct Place {
  SystemPhyPortId systemPort;
  SystemTcamId tcam;
  LocalCoreId core;
  PortMap portMap;

  // All four members count, so a port whose core or TCAM id alone differs is treated as moved.
  bool operator==(const Place&) const = default;
};

Place placeIn(const Status& status, Vorin::IntfId intf) {
  const SystemPhyPortId systemPort = status.systemPhyPortId(intf);
  return {systemPort, status.intfIdToSystemTcamId(intf), status.coreMap(systemPort).core, status.portMap(systemPort)};
}

Place placeIn(const FapPortData& data, Vorin::IntfId intf) {
  return {data.intfToSystemPhyPortId(intf), data.intfToSystemTcamId(intf), data.intfToLocalCoreId(intf),
          data.intfToPortMap(intf)};
}

void addPort(FapPortData& data, Vorin::IntfId intf, const Place& place) {
  data.intfToSystemPhyPortIdIs(intf, place.systemPort);
  data.intfToSystemTcamIdIs(intf, place.tcam);
  data.intfToLocalCoreIdIs(intf, place.core);
  data.intfToPortMapIs(intf, place.portMap);
  data.portMapToIntfIs(place.portMap, intf);
  data.fapIs(place.portMap.fapId)->portIs(intf);
}

// The port map is read before anything is deleted, as it names both the FAP and the reverse entry.
// The FAP's list is null if `updateFaps` has already dropped the FAP.
void removePort(FapPortData& data, Vorin::IntfId intf) {
  const PortMap portMap = data.intfToPortMap(intf);
  if (const auto ports = data.fap(portMap.fapId)) {
    ports->portDel(intf);
  }
  // Another port may have taken the place already.
  if (data.portMapToIntf(portMap) == intf) {
    // If ports A and B swap places, A is handled first and takes over B's reverse entry; removing
    // B then finds A there and must leave it.
    data.portMapToIntfDel(portMap);
  }
  data.intfToPortMapDel(intf);
  data.intfToLocalCoreIdDel(intf);
  data.intfToSystemTcamIdDel(intf);
  data.intfToSystemPhyPortIdDel(intf);
}

void clear(FapPortData& data) {
  for (const Vorin::IntfId intf : data.intfToPortMap.keys()) {
    removePort(data, intf);
  }
  // `removePort` empties the port lists but leaves the FAPs that `addPort` entered.
  data.fapDelAll();
}

}  // namespace

DuvePortMapCopSm::DuvePortMapCopSm(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<FapPortData> fapPortData,
                                   Pelto::Ptr<FapPortData> changedFapPortData,
                                   Pelto::Ptr<DuvePortMapHelper> duvePortMapHelper,
                                   Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus)
    : duveStatus_(std::move(duveStatus)),
      fapPortData_(std::move(fapPortData)),
      changedFapPortData_(std::move(changedFapPortData)),
      duvePortMapHelper_(std::move(duvePortMapHelper)),
      copStatus_(std::move(copStatus)),
      updateTask_("DuvePortMapCopSm", callback(&DuvePortMapCopSm::requestUpdate)) {
  const auto fapsChanged = [this] {
    fapsStale_ = true;
    updateTask_.scheduleTask();
  };
  // The port and core maps are keyed by system port, whereas stale ports are noted by interface.
  const auto systemPortChanged = [this](SystemPhyPortId port) { portChanged(duveStatus_->sppidToIntfId(port)); };
  watch(duveStatus_->portMap, systemPortChanged);
  watch(duveStatus_->coreMap, systemPortChanged);
  watch(duveStatus_->intfIdToSystemTcamId, &DuvePortMapCopSm::portChanged);
  watch(duveStatus_->systemPhyPortId, &DuvePortMapCopSm::portChanged);
  watch(duveStatus_->fapId, fapsChanged);
  watch(copStatus_->fapmask, fapsChanged);
  watch(duveStatus_->portMapVersionNumber, &DuvePortMapCopSm::requestUpdate);
  // Scheduled rather than called, since a virtual call from a constructor would not reach a
  // subclass's `handlePortMapUpdate`.
  updateTask_.scheduleTask();
}

bool DuvePortMapCopSm::fapReady(FapId fap) const {
  // The range comes first: `has` throws on an id beyond the accelerator's range.
  return fap <= SchanAccel::FapId::max && copStatus_->fapmask().has(fap);
}

void DuvePortMapCopSm::requestUpdate() {
  // While the port map is not valid, the stale marks stay as they are for a later update.
  if (duveStatus_->portMapValid()) {
    handlePortMapUpdate();
  }
}

void DuvePortMapCopSm::portChanged(Vorin::IntfId intf) {
  stalePorts_.insert(intf);
  updateTask_.scheduleTask();
}

void DuvePortMapCopSm::handlePortMapUpdate() {
  updateTask_.unscheduleTask();
  // Must precede `updatePorts`, which relies on the FAPs entered here and on the ports that a FAP
  // change marks as stale.
  const std::vector<FapId> faps = updateFaps();
  const std::set<FapPort> ports = updatePorts();
  const U32 version = duveStatus_->portMapVersionNumber();
  // With 4 handled and 5 in the status, the exchange stores 5 and returns 4, so the version is
  // new; an update at the same version yields false.
  const bool newVersion = std::exchange(portMapVersionNumberHandled_, version) != version;
  const bool first = !std::exchange(initDone_, true);

  for (const FapId fap : faps) {
    duvePortMapHelper_->doOnFapChange(fap);
  }
  // The set reports a port that moved within a FAP once. One that moved from FAP 1 to FAP 2 is
  // reported for both.
  for (const auto& [fap, intf] : ports) {
    duvePortMapHelper_->doOnFapPortChange(fap, intf);
  }
  if (first || newVersion || !faps.empty() || !ports.empty()) {
    duvePortMapHelper_->doOnPortMapChange(newVersion);
  }
  if (first) {
    duvePortMapHelper_->doOnInitDone();
  }
  // Only now, as the hooks may read the old places; the next update must start with none.
  clear(*changedFapPortData_);
}

std::vector<FapId> DuvePortMapCopSm::updateFaps() {
  if (!std::exchange(fapsStale_, false)) {
    return {};
  }
  std::set<FapId> announced;
  for (const auto& [name, fap] : duveStatus_->fapId) {
    announced.insert(fap);
  }
  // A FAP that no coprocessor has served since the agent started has no entry here, but what an earlier agent wrote
  // for it in the shared tables outlives that agent, and goes only as the FAP is reported gone.
  std::set<FapId> known = std::exchange(announced_, announced);
  for (const FapId fap : fapPortData_->fap.keys()) {
    known.insert(fap);
  }
  std::vector<FapId> changed;
  for (const FapId fap : known) {
    if (!announced.contains(fap)) {
      fapPortData_->fapDel(fap);
      changed.push_back(fap);
    }
  }
  for (const FapId fap : announced) {
    // If the status had FAPs 1 and 2 and now has 2 and a served 3, the result is 1, then 3. An
    // unserved FAP is tried again when the coprocessors' mask changes.
    if (!fapPortData_->fapHas(fap) && fapReady(fap)) {
      fapPortData_->fapIs(fap);
      changed.push_back(fap);
    }
  }
  // Their ports may have been announced long ago, or may outstay them.
  if (!changed.empty()) {
    for (const auto& [intf, systemPort] : duveStatus_->systemPhyPortId) {
      stalePorts_.insert(stalePorts_.end(), intf);
    }
  }
  return changed;
}

std::set<DuvePortMapCopSm::FapPort> DuvePortMapCopSm::updatePorts() {
  std::set<FapPort> changed;
  for (const Vorin::IntfId intf : std::exchange(stalePorts_, {})) {
    const Place before = placeIn(*fapPortData_, intf);
    const Place after = placeIn(*duveStatus_, intf);
    const bool usable = after.portMap.valid() && fapPortData_->fapHas(after.portMap.fapId);
    if (usable && after == before) {
      continue;
    }
    if (before.portMap.valid()) {
      removePort(*fapPortData_, intf);
      addPort(*changedFapPortData_, intf, before);
      changed.emplace(before.portMap.fapId, intf);
    }
    if (usable) {
      addPort(*fapPortData_, intf, after);
      changed.emplace(after.portMap.fapId, intf);
    }
  }
  return changed;
}

}  // namespace Hardware::Duve
