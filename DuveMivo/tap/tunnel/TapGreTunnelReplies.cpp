#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/tap/tunnel/TapGreTunnelTerminationSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/VazaVivo.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

// The answers of the TCAM entry managers, the rebuilds of all entries, and the destinations that the entries of TAP
// tunnels send to.

QEL_TRACE_FACILITY("TapTunnelAclTypes");

namespace Hardware::Duve::Mivo {

void TapGreTunnelTerminationSm::trackReplies() {
  entryReplies_.track(in_.dbData->entryReply(), [this](U32 id) { handleEntryReply(id); });
}

void TapGreTunnelTerminationSm::handleEntryReply(U32 id) {
  TRACE(8, "TapGreTunnelTerminationSm::handleEntryReply id: {}", id);
  const auto entryReply = in_.dbData->entryReply();
  const auto reply = entryReply ? entryReply->reply(id) : nullptr;
  if (!reply || reply->dbType() != dbType) {
    TRACE(5, "TapGreTunnelTerminationSm::handleEntryReply No dbTapTunnelTermination with entries for reply {}", id);
    return;
  }
  switch (reply->status()) {
    case RuviVO::VazaVivoStatus::allocated: {
      QEL_ASSERT_AS(tgcd_->tapIntfInfoKeyMapHas(id), "tgcd()->tapIntfInfoKeyMapHas( id )", "No request key for reply");
      const TapIntfInfoKey key = tgcd_->tapIntfInfoKeyMap(id);
      const auto record = tapGreTunnelAclData(key.greKey);
      if (const auto intf = record ? record->tapIntfInfo(key.intfId) : nullptr) {
        intf->handleEntryReply(reply);
      }
      return;
    }
    case RuviVO::VazaVivoStatus::full: {
      static const Qel::LogHandle tcamFull = TCAM_HARDWARE_RESOURCE_FULL;
      Qel::log(tcamFull, VazaVivo::vazaVivoDbToNoxTcamFeature(dbType));
      return;
    }
    case RuviVO::VazaVivoStatus::notInProfile: {
      static const Qel::LogHandle notSupported = TCAM_FEATURE_NOT_SUPPORTED;
      const FapId fap = systemTcamIdToFapId(*in_.duveSystemStatus, reply->tcamId());
      Qel::log(notSupported, VazaVivo::vazaVivoDbToNoxTcamFeature(dbType), fapIdToSliceId(fap, *in_.duveSystemStatus),
               "Tap Aggregation GRE tunnel termination", "failed to program");
      return;
    }
    case RuviVO::VazaVivoStatus::pending: return;
  }
  QEL_ASSERT_AS(false, "reply->status() == RuviVO::pending()");
}

void TapGreTunnelTerminationSm::releaseAllEntries(bool invalidate) {
  for (const auto& [key, record] : std::map(tapGreTunnelAclData_)) {
    record->freeEntries(invalidate);
  }
}

// Every change gives all entries up before any is asked for again, so that the database is rebuilt in key order.
void TapGreTunnelTerminationSm::doReprogramming() {
  TRACE(8, "TapGreTunnelTerminationSm::doReprogramming");
  if (!initialized_) {
    return;
  }
  if (restartInProgress_) {
    TRACE(8, "TapGreTunnelTerminationSm::doReprogramming Restart in progress, skip.");
    return;
  }
  releaseAllEntries(true);
  for (const auto& [key, record] : std::map(tapGreTunnelAclData_)) {
    record->allocEntries();
  }
}

// A new key version is a new layout: the entries are asked for again from a new entry manager, and the old ones are
// left to the banks that it gives back.
void TapGreTunnelTerminationSm::handleTcamKeyVersion() {
  TRACE(8, "TapGreTunnelTerminationSm::handleTcamKeyVersion version: {}", in_.duveSystemStatus->tcamKeyVersion());
  const auto entry = in_.dbData->dbDataEntry(dbType);
  releaseAllEntries(false);
  if (const Pelto::Ptr<RuviVO::DbSm> dbSm = entry ? entry->dbSm() : nullptr) {
    for (const SystemTcamId tcam : dbSm->tcamIds()) {
      in_.tcamRequestDir->requestDel(VazaVivo::TcamReqKey{tcam, dbType});
    }
  }
  in_.tcamDbManagerSm->removeDbSm(dbType);
  in_.tcamDbManagerSm->createDbSm(dbType);
  tgcd_->normalFapmaskIs(normalFapmask());
  for (const auto& [key, record] : std::map(tapGreTunnelAclData_)) {
    record->allocEntries();
  }
}

// A FAP's TCAMs get what their records ask for. When the FAPs that TAP tunnels terminate on change, the tunnels'
// entries on the FAP that came would follow those that its ports asked for already: everything is asked for again
// instead, in the records' order.
void TapGreTunnelTerminationSm::handleFapChange(FapId fapId, bool added) {
  TRACE(8, "TapGreTunnelTerminationSm::handleFapChange fapId: {} added: {}", fapId, added);
  const SchanAccel::Fapmask normal = normalFapmask();
  const bool tunnelsMove = normal != tgcd_->normalFapmask();
  tgcd_->normalFapmaskIs(normal);
  if (added) {
    in_.tcamDbManagerSm->insertFapTcams(*supportedFapRevMajors(*in_.duveSystemStatus, fapTypeJericho));
  }
  if (tunnelsMove) {
    doReprogramming();
    return;
  }
  for (const auto& [key, record] : std::map(tapGreTunnelAclData_)) {
    record->allocEntries();
  }
}

// A port that was not ready, or has moved, has no entries, or stale ones, until everything is asked for again. A port
// map that changes nothing of the ports' places needs no rebuild.
void TapGreTunnelTerminationSm::handlePortMapVersion() {
  TRACE(8, "TapGreTunnelTerminationSm::handlePortMapVersion");
  if (std::ranges::any_of(tapGreTunnelAclData_, [](const auto& entry) { return entry.second->placementStale(); })) {
    doReprogramming();
  }
}

void TapGreTunnelTerminationSm::handleDestination(VaveZirUze::GroupId groupId) {
  if (in_.duveSystemStatus->oldestFapInSystem() == fapTypeJericho2) {
    handleDestinationGroupNameSet(groupId);
  } else {
    handleDestinationSingleGroup(groupId);
  }
}

void TapGreTunnelTerminationSm::handleDestinationSingleGroup(VaveZirUze::GroupId groupId) {
  TRACE(8, "TapGreTunnelTerminationSm::handleDestinationSingleGroup group {}", groupId);
  const auto& helperStatus = in_.smcd->helperStatus();
  if (!initialized_ || !helperStatus) {
    return;
  }
  const std::optional<Vorin::IntfId> owner = helperStatus->tapTunnelGroupId.get(groupId);
  if (!owner) {
    return;
  }
  if (Vorin::TunnelIntfId::isTunnelIntfId(*owner)) {
    TRACE(8, "TapGreTunnelTerminationSm::handleDestinationSingleGroup handling {}", *owner);
    if (QelTapTunnel* tunnel = qelTapTunnel(*owner)) {
      tunnel->updateEntries(tunnel->intfId());
    }
    return;
  }
  const auto group = helperStatus->toolGroup.get(groupId);
  if (!group || !*group) {
    TRACE(8, "TapGreTunnelTerminationSm::handleDestinationSingleGroup Tool Group not Found.");
    return;
  }
  // gr_<tunnel>_<member>
  const Pelto::String& name = (*group)->name();
  const auto first = name.find('_');
  const auto last = name.rfind('_');
  if (first == Pelto::String::npos || last <= first) {
    return;
  }
  const auto tunnelIntf = Vorin::IntfId::parse(name.substr(first + 1, last - first - 1));
  QelTapTunnel* tunnel = tunnelIntf ? qelTapTunnel(*tunnelIntf) : nullptr;
  if (tunnel && tunnel->tapTunnel() && tunnel->tapTunnel()->tapMemberIntfHas(*owner)) {
    TRACE(8,
          "TapGreTunnelTerminationSm::handleDestinationSingleGroup groupIdOwner is a tap member: {} of tunnelIntf: {}",
          *owner, *tunnelIntf);
    tunnel->updateEntries(*owner);
  }
}

void TapGreTunnelTerminationSm::handleDestinationGroupNameSet(VaveZirUze::GroupId groupId) {
  TRACE(8, "TapGreTunnelTerminationSm::handleDestinationGroupNameSet group {}", groupId);
  const auto destination = in_.mivoStatus->destination(groupId);
  if (!initialized_ || !destination) {
    return;
  }
  for (const Pelto::String& name : destination->groupNameSet.keys()) {
    TRACE(8, "TapGreTunnelTerminationSm::handleDestinationGroupNameSet group {}", name);
    if (!name.starts_with("Tunnel")) {
      continue;
    }
    const auto percent = name.find('%');
    const Pelto::String tunnelName = name.substr(0, percent);
    const auto tunnelIntf = Vorin::IntfId::parse(tunnelName);
    QelTapTunnel* tunnel = tunnelIntf ? qelTapTunnel(*tunnelIntf) : nullptr;
    if (!tunnel) {
      continue;
    }
    if (percent == Pelto::String::npos) {
      TRACE(8, "TapGreTunnelTerminationSm::handleDestinationGroupNameSet handling {}", tunnelName);
      tunnel->updateEntries(tunnel->intfId());
      continue;
    }
    const Pelto::String memberName = name.substr(percent + 1);
    const auto member = Vorin::IntfId::parse(memberName);
    if (member && tunnel->tapTunnel() && tunnel->tapTunnel()->tapMemberIntfHas(*member)) {
      TRACE(8, "TapGreTunnelTerminationSm::handleDestinationGroupNameSet handling tap member {} of tunnel {}",
            memberName, tunnelName);
      tunnel->updateEntries(*member);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
