/*
 * Mirrors FAPs, ports and LAGs from the two status trees into `scsd_`, where they can be looked up
 * in both directions. The constructor copies the FAPs and ports that exist already, then watches
 * for changes; each LAG gets a reactor of its own. Handlers read the current status again instead
 * of relying on the event, so running one twice gives the same result. `placedPorts_` remembers
 * which system port each announced interface was placed on.
 */
#include "platform/duve/ScsdHelperSm.h"

namespace Hardware::Duve::CsdHelper {

ScsdHelperSm::ScsdHelperSm(Pelto::Ptr<const Status> systemDuveStatus, Pelto::Ptr<const DuveLag::Status> duveLagStatus,
                           Pelto::Ptr<DuveCommonSmData> scsd)
    : duveStatus_(std::move(systemDuveStatus)),
      duveLagStatus_(std::move(duveLagStatus)),
      scsd_(std::move(scsd)),
      lagToPortAnchor_(Oyx::RegistryAnchor::make(scsd_, "portToLag[]", scsd_, "lagToPort[]")) {
  for (const auto& [fapName, fap] : duveStatus_->fapId) {
    scsd_->activeFapIdIs(fap);
  }
  for (const auto& [systemPort, intf] : duveStatus_->sppidToIntfId) {
    handleSystemPort(systemPort);
    handlePort(intf);
  }
  watch(duveStatus_->fapId, &ScsdHelperSm::handleFap);
  watch(duveStatus_->sppidToIntfId, &ScsdHelperSm::handleSystemPort);
  watch(duveStatus_->systemPhyPortId, &ScsdHelperSm::handlePort);
  watch(duveStatus_->portMap, [this](SystemPhyPortId port) { handlePort(duveStatus_->sppidToIntfId(port)); });
  watch(duveStatus_->coreMap, [this](SystemPhyPortId port) { handlePort(duveStatus_->sppidToIntfId(port)); });
  lags_.track(duveLagStatus_->lagStatus, {.create = std::bind_front(&ScsdHelperSm::watchLag, this),
                                          .retire = [this](Vorin::IntfId lag, Qel::Reactor&) { forgetLag(lag); }});
}

void ScsdHelperSm::handleFap(const Pelto::String& fapName, const FapId* oldFap) {
  // The old id goes first, so that a FAP set again to the same id ends up active.
  if (oldFap) {
    scsd_->activeFapIdDel(*oldFap);
  }
  if (const auto fap = duveStatus_->fapId.get(fapName)) {
    scsd_->activeFapIdIs(*fap);
  }
}

void ScsdHelperSm::handleSystemPort(SystemPhyPortId systemPort) {
  const auto intf = duveStatus_->sppidToIntfId.get(systemPort);
  if (intf) {
    scsd_->sppidToIntfIdIs(systemPort, *intf);
  } else {
    scsd_->sppidToIntfIdDel(systemPort);
  }
}

void ScsdHelperSm::handlePort(Vorin::IntfId intf) {
  const auto systemPort = duveStatus_->systemPhyPortId.get(intf);
  const auto portMap = systemPort ? duveStatus_->portMap.get(*systemPort) : std::nullopt;
  // A port counts as placed only once both its port map and its core map are there. With the port
  // map alone, the lookups are filled but the interface is not announced.
  const bool placed = portMap && duveStatus_->coreMapHas(*systemPort);
  const auto placedOn = placedPorts_.find(intf);
  // The status no longer tells the former system port, so it comes from `placedPorts_`. An
  // interface moving from 60 to 61 is withdrawn and the state of 60 deleted, before the state of
  // 61 is set below.
  if (placedOn != placedPorts_.end() && (!placed || placedOn->second != *systemPort)) {
    scsd_->intfDel(intf);
    scsd_->portStateDel(placedOn->second);
    placedPorts_.erase(placedOn);
  }
  if (portMap) {
    scsd_->intfIdToCoreMapIs(intf, CoreMap{portMap->fapId, portMap->core});
    scsd_->intfIdToFapPortIs(intf, *portMap);
  } else {
    scsd_->intfIdToFapPortDel(intf);
    scsd_->intfIdToCoreMapDel(intf);
  }
  if (placed) {
    placedPorts_[intf] = *systemPort;
    scsd_->portStateIs(*systemPort, portStateActive);
    // The interface is added last, so whoever reacts to it finds its maps and port state in place.
    scsd_->intfIs(intf);
  }
}

Pelto::Ptr<Qel::Reactor> ScsdHelperSm::watchLag(Vorin::IntfId lag, const Pelto::Ptr<const LagStatus>& status) {
  lagDestIdIs(lag, status->lagDestId());
  for (const auto& [port, memberId] : status->memberId) {
    addMember(lag, port);
  }
  auto reactor = std::make_shared<Qel::Reactor>();
  // The callbacks hold their own copies of `lag` and the status pointer, since they run after this
  // method has returned.
  reactor->watch(status->lagDestId, [=, this] { lagDestIdIs(lag, status->lagDestId()); });
  reactor->watch(status->memberId, [=, this](Vorin::IntfId port) {
    status->memberIdHas(port) ? addMember(lag, port) : removeMember(lag, port);
  });
  return reactor;
}

void ScsdHelperSm::forgetLag(Vorin::IntfId lag) {
  // The local pointer keeps the list alive when `removeMember` drops it from `lagToPort` with the
  // last port.
  if (const auto members = scsd_->lagToPort(lag)) {
    for (const Vorin::IntfId port : members->port.keys()) {
      removeMember(lag, port);
    }
  }
  lagDestIdIs(lag, {});
}

void ScsdHelperSm::lagDestIdIs(Vorin::IntfId lag, const LagDestId& destId) {
  // The old id must be read before `lagDestId` is overwritten below.
  const LagId oldId = scsd_->lagDestId(lag).lagNumber;
  const LagId newId = destId.valid ? destId.lagNumber : LagId();
  if (newId.valid()) {
    scsd_->lagIdToIntfIdIs(newId, lag);
  }
  if (destId.valid) {
    scsd_->lagDestIdIs(lag, destId);
  } else {
    scsd_->lagDestIdDel(lag);
  }
  // Another LAG may have taken the old id by now. If A held 5, B takes 5 and A then moves to 6,
  // the entry for 5 names B and stays.
  if (oldId != newId && scsd_->lagIdToIntfId(oldId) == lag) {
    scsd_->lagIdToIntfIdDel(oldId);
  }
}

void ScsdHelperSm::addMember(Vorin::IntfId lag, Vorin::IntfId port) {
  // A new list is filled before it is inserted, so that no watcher finds a LAG without members.
  const auto members = scsd_->lagToPortHas(lag) ? scsd_->lagToPort(lag) : std::make_shared<Nox::NoxLagPortList>();
  members->portIs(port);
  scsd_->lagToPortIs(lag, members);
  scsd_->portToLagIs(port, lag);
}

void ScsdHelperSm::removeMember(Vorin::IntfId lag, Vorin::IntfId port) {
  if (const auto members = scsd_->lagToPort(lag)) {
    members->portDel(port);
    if (members->port.empty()) {
      scsd_->lagToPortDel(lag);
    }
  }
  // A port that has joined another LAG already points there, so a late removal from the old one
  // must leave that entry alone.
  if (scsd_->portToLag(port) == lag) {
    scsd_->portToLagDel(port);
  }
}

}  // namespace Hardware::Duve::CsdHelper
