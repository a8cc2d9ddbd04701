#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/PortMirrorConfig.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "platform/duve/FapPortData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

// Port sources. An RX source puts the session's profile into the port's ingress mirror profiles; a TX source takes
// one of six TX mirror profiles for its session, and the FAP's TX profile mapping leads that profile to the session's
// sniff profile. Each port's wanted programming is a write request, which is written at once and again whenever the
// chips need it.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

namespace {

bool hasRx(Mirroring::Direction dir) { return static_cast<U8>(dir) <= 1; }
bool hasTx(Mirroring::Direction dir) { return (static_cast<U8>(dir) & ~U8{2}) == 0; }

/// The index whose profile stands for the port's.
const VidIndex untagged{VidIndex::untaggedIndex};

template <class Info>
Info onEveryVid(IntfId intf, SnifProfile profile) {
  Info info(intf);
  for (U32 vid = VidIndex::min; vid <= VidIndex::max; ++vid) {
    info.mirrorProfileIs(VidIndex(vid), profile);
  }
  return info;
}

/// Puts into the record where the port sits; false, leaving it as it was, for a port that is not on a FAP.
template <class Info>
bool place(const Status& status, IntfId intf, Info& info) {
  const auto where = portPlace(status, intf);
  if (!where) {
    return false;
  }
  info.fapId = where->fapId;
  info.localPortId = where->fapPortId.value();
  info.localCoreId = where->core;
  return true;
}

const Qel::LogHandle txSessionLimit = MIRRORING_TX_DIR_SESSION_LIMIT_EXCEEDED;

/// Whether the request is new, or differs from the one stored.
template <class Info>
bool storeRequest(std::map<IntfId, Info>& requests, IntfId intf, const Info& info) {
  const auto [position, inserted] = requests.try_emplace(intf, info);
  if (inserted) {
    return true;
  }
  if (position->second == info) {
    return false;
  }
  position->second = info;
  return true;
}

/// The stored request, or one of no interface.
template <class Info>
Info requestOf(const std::map<IntfId, Info>& requests, IntfId intf) {
  const auto found = requests.find(intf);
  return found == requests.end() ? Info() : found->second;
}

/// Removes the request and has the port written without it; answers what was removed, or one of no interface.
template <class Info, class Handler>
Info dropRequest(std::map<IntfId, Info>& requests, IntfId intf, Handler handle) {
  auto removed = requests.extract(intf);
  if (!removed) {
    return Info();
  }
  handle(intf);
  return removed.mapped();
}

}  // namespace

bool MirroringResourceMgrSm::doAddSourceToHardware(const Pelto::String& session, int sniffProfile, IntfId srcIntf,
                                                   Mirroring::Direction dir) {
  TRACE(8, "MirroringResourceMgrSm::doAddSourceToHardware session: {} globalId: {} srcIntf: {} direction: {}", session,
        sniffProfile, srcIntf, static_cast<U32>(dir));
  const PortMap portMap = in_.fapPortData->intfToPortMap(srcIntf);
  const CoreMap coreMap = in_.duveStatus->coreMap(in_.duveStatus->systemPhyPortId(srcIntf));
  if (!portMap.valid()) {
    TRACE(8, "MirroringResourceMgrSm::doAddSourceToHardware {} portMap is not ready ", srcIntf);
    return false;
  }
  const auto revision = in_.duveStatus->fapRevision.get(portMap.fapId);
  if (revision) {
    // The port's request of each side added stands again, whatever an ACL of the session narrowed before: a source
    // that the session lists as a whole, the LAG that the port joins say, is added after the ACL's narrowing, as a
    // start adds the session's sources one after the other.
    AddedSource& added = addedSources_[srcIntf][session];
    added.sniffProfile = sniffProfile;
    added.rx = added.rx || hasRx(dir);
    added.tx = added.tx || hasTx(dir);
    added.rxAcl = added.rxAcl && !hasRx(dir);
    added.txAcl = added.txAcl && !hasTx(dir);
  }
  if (!revision || !in_.fapRevMajorList->has(*revision)) {
    if (revision) {
      unservedSourcePorts_.insert(srcIntf);
    }
    return true;
  }
  if (in_.mirroringHwConfig->portMirroringDisabled()) {
    TRACE(8, "Port mirroring is disabled.");
    return true;
  }
  if (hasRx(dir)) {
    const RxPortMirrorInfo stored = rxPortMirrorInfoWriteReq(srcIntf);
    if (stored.profileOf(untagged).value() == sniffProfile && sniffProfile != 0) {
      TRACE(8, "MirroringResourceMgrSm::doAddSourceToHardware {} already added", srcIntf);
    } else {
      RxPortMirrorInfo info = onEveryVid<RxPortMirrorInfo>(srcIntf, SnifProfile(sniffProfile));
      info.fapId = portMap.fapId;
      info.localPortId = portMap.fapPortId.value();
      info.localCoreId = coreMap.core;
      rxPortMirrorInfoWriteReqIs(srcIntf, info);
      TRACE(4, "MirroringResourceMgrSm::doAddSourceToHardware RX request sent for {}", srcIntf);
    }
  }
  if (!hasTx(dir)) {
    return true;
  }
  const U32 existing = txPortMirrorInfoWriteReq(srcIntf).profileOf(untagged).value();
  auto info = in_.txMirrorInfo->txMirrorSessionInfo(session);
  if (info && info->txProfileId() == existing) {
    TRACE(8, "MirroringResourceMgrSm::doAddSourceToHardware {} already has TX profile {}", srcIntf, existing);
    return true;
  }
  if (!info) {
    if (in_.txMirrorInfo->freeTxProfileId.empty()) {
      Qel::log(txSessionLimit, session, lastSessionTxProfileId);
      return true;
    }
    info = takeTxProfile(session, static_cast<U8>(sniffProfile));
  }
  txSessionProfileFollows(session, static_cast<U8>(sniffProfile));
  info->txSrcIntfIs(InterfaceAndAclKey{.intf = srcIntf});
  TxPortMirrorInfo txInfo = onEveryVid<TxPortMirrorInfo>(srcIntf, SnifProfile(info->txProfileId()));
  txInfo.fapId = portMap.fapId;
  txInfo.localPortId = portMap.fapPortId.value();
  txInfo.localCoreId = coreMap.core;
  txPortMirrorInfoWriteReqIs(srcIntf, txInfo);
  TRACE(4, "MirroringResourceMgrSm::doAddSourceToHardware TX profile {} for globalId {}", info->txProfileId(),
        sniffProfile);
  return true;
}

// A port that left its FAP keeps its requests no longer: the session's sources go, and the handlers skip the port.
void MirroringResourceMgrSm::doRemoveSourceFromHardware(const Pelto::String& session, int sniffProfile, IntfId srcIntf,
                                                        Mirroring::Direction dir) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveSourceFromHardware session: {} globalId: {} srcIntf: {}", session,
        sniffProfile, srcIntf);
  forgetAddedSource(srcIntf, session, dir);
  const PortMap portMap = in_.fapPortData->intfToPortMap(srcIntf);
  if (portMap.valid()) {
    const auto revision = in_.duveStatus->fapRevision.get(portMap.fapId);
    if (!revision || !in_.fapRevMajorList->has(*revision)) {
      return;
    }
  } else {
    TRACE(8, "MirroringResourceMgrSm::doRemoveSourceFromHardware {} portMap is not ready ", srcIntf);
  }
  if (hasRx(dir) && rxWriteReq_.contains(srcIntf)) {
    const U32 theirs = rxPortMirrorInfoWriteReq(srcIntf).profileOf(untagged).value();
    if (theirs == static_cast<U32>(sniffProfile)) {
      rxPortMirrorInfoWriteReqDel(srcIntf);
      TRACE(4, "MirroringResourceMgrSm::doRemoveSourceFromHardware RX request of {} removed", srcIntf);
    } else {
      TRACE(8, "MirroringResourceMgrSm::doRemoveSourceFromHardware profile mismatch ours: {} theirs: {}", sniffProfile,
            theirs);
    }
  }
  if (!hasTx(dir)) {
    return;
  }
  const auto info = in_.txMirrorInfo->txMirrorSessionInfo(session);
  if (!info) {
    return;
  }
  // Another session's profile on the port stays: only this session's source goes.
  const U32 existing = txPortMirrorInfoWriteReq(srcIntf).profileOf(untagged).value();
  const bool ours = txWriteReq_.contains(srcIntf) && existing == info->txProfileId();
  info->txSrcIntfDel(InterfaceAndAclKey{.intf = srcIntf});
  // An egress-PMF profile of the session leads to its TX profile, which then stays.
  const bool epmf = in_.epmfMirrorInfo && in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(session);
  if (info->txSrcIntf.empty() && !epmf) {
    const U32 txProfile = info->txProfileId();
    releaseTxProfile(session);
    TRACE(0, "Freed TX profile {} with port source remove", txProfile);
  }
  if (ours) {
    txPortMirrorInfoWriteReqDel(srcIntf);
    TRACE(4, "MirroringResourceMgrSm::doRemoveSourceFromHardware TX request of {} removed", srcIntf);
  } else {
    TRACE(0, "MirroringResourceMgrSm::doRemoveSourceFromHardware {} carries TX profile {}, not {} of globalId {}",
          srcIntf, existing, info->txProfileId(), sniffProfile);
  }
}

bool MirroringResourceMgrSm::onUnservedFap(IntfId intf) const {
  const auto where = portPlace(*in_.duveStatus, intf);
  if (!where) {
    return false;
  }
  const auto revision = in_.duveStatus->fapRevision.get(where->fapId);
  return revision && !in_.fapRevMajorList->has(*revision);
}

std::set<IntfId> MirroringResourceMgrSm::sourcePorts() const {
  std::set<IntfId> ports;
  for (const auto& [intf, request] : rxWriteReq_) {
    ports.insert(intf);
  }
  for (const auto& [intf, request] : txWriteReq_) {
    ports.insert(intf);
  }
  // A later session's TX request replaces a port's, and that session's ACL on the port then takes it away: the port
  // holds no request, and the earlier session keeps its TX profile for it as its source.
  for (const auto& [session, info] : in_.txMirrorInfo->txMirrorSessionInfo) {
    for (const InterfaceAndAclKey& source : info->txSrcIntf) {
      if (source.aclKey == Nox::AclKey()) {
        ports.insert(source.intf);
      }
    }
  }
  return ports;
}

// A start adds no source on a FAP that mirroring does not serve, and adds the sources of the others in session order:
// a port that moves onto such a FAP loses its requests, and a port that comes from one has its sources added again,
// the last session by name holding each side, as a start leaves them.
void MirroringResourceMgrSm::followServedFaps() {
  const std::set<IntfId> ports = sourcePorts();
  for (const IntfId intf : ports) {
    if (onUnservedFap(intf)) {
      TRACE(4, "MirroringResourceMgrSm::followServedFaps {} is on a FAP that mirroring does not serve", intf);
      dropRequests(intf);
    }
  }
  for (const auto& [intf, sessions] : addedSources_) {
    if (onUnservedFap(intf)) {
      unservedSourcePorts_.insert(intf);
    }
  }
  std::set<IntfId> served;
  for (const IntfId intf : std::set(unservedSourcePorts_)) {
    if (onUnservedFap(intf) || !portPlace(*in_.duveStatus, intf)) {
      continue;
    }
    unservedSourcePorts_.erase(intf);
    TRACE(4, "MirroringResourceMgrSm::followServedFaps {} is on a FAP that mirroring serves again", intf);
    served.insert(intf);
  }
  addSourcesAgain(served);
}

// A start adds the sources session by session, and each session takes its TX profile with its first TX source.
void MirroringResourceMgrSm::addSourcesAgain(const std::set<IntfId>& ports) {
  std::map<Pelto::String, std::vector<std::pair<IntfId, AddedSource>>> bySession;
  for (const IntfId intf : ports) {
    if (const auto found = addedSources_.find(intf); found != addedSources_.end()) {
      for (const auto& [session, source] : found->second) {
        bySession[session].emplace_back(intf, source);
      }
    }
  }
  for (const auto& [session, sources] : bySession) {
    for (const auto& [intf, source] : sources) {
      const auto dir = !source.tx   ? Mirroring::Direction::rx
                       : !source.rx ? Mirroring::Direction::tx
                                    : Mirroring::Direction::both;
      doAddSourceToHardware(session, source.sniffProfile, intf, dir);
      if (source.rx && source.rxAcl) {
        doAddHwSrcAcl(session, source.sniffProfile, intf, Mirroring::Direction::rx);
      }
      if (source.tx && source.txAcl) {
        doAddHwSrcAcl(session, source.sniffProfile, intf, Mirroring::Direction::tx);
      }
    }
  }
}

// Each source reads the setting as it is added, and a start with it on adds none: a change takes away what the port
// sources programmed, or adds them again, as a start with the new setting leaves them.
void MirroringResourceMgrSm::handlePortMirroringDisabled() {
  const bool disabled = in_.mirroringHwConfig->portMirroringDisabled();
  TRACE(8, "MirroringResourceMgrSm::handlePortMirroringDisabled {}", disabled);
  if (!disabled) {
    std::set<IntfId> ports;
    for (const auto& [intf, sessions] : addedSources_) {
      ports.insert(intf);
    }
    return addSourcesAgain(ports);
  }
  const std::set<IntfId> ports = sourcePorts();
  for (const IntfId intf : ports) {
    rxPortMirrorInfoWriteReqDel(intf);
    dropRequests(intf);
  }
}

// What is left of the RX request is written by the caller: the reset of the ports that moved blanks a port at its new
// place, as a start leaves a FAP that mirroring does not serve, and the FAP port that it left. Its TX profile no longer
// leads to the session that held the number.
void MirroringResourceMgrSm::dropRequests(IntfId intf) {
  TRACE(4, "MirroringResourceMgrSm::dropRequests {}", intf);
  rxWriteReq_.erase(intf);
  // Releasing a session's TX profile takes the session out of the collection: they go once it has been walked.
  std::vector<std::pair<Pelto::String, U32>> released;
  for (const auto& [session, info] : in_.txMirrorInfo->txMirrorSessionInfo) {
    if (info->txSrcIntfDel(InterfaceAndAclKey{.intf = intf}) && info->txSrcIntf.empty() &&
        !(in_.epmfMirrorInfo && in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(session))) {
      released.emplace_back(session, info->txProfileId());
    }
  }
  for (const auto& [session, txProfile] : released) {
    releaseTxProfile(session);
    TRACE(0, "Freed TX profile {} with port source moved away", txProfile);
  }
  if (txWriteReq_.contains(intf)) {
    txPortMirrorInfoWriteReqDel(intf);
  }
}

void MirroringResourceMgrSm::forgetAddedSource(IntfId intf, const Pelto::String& session, Mirroring::Direction dir) {
  const auto port = addedSources_.find(intf);
  if (port == addedSources_.end()) {
    return;
  }
  const auto found = port->second.find(session);
  if (found != port->second.end()) {
    found->second.rx = found->second.rx && !hasRx(dir);
    found->second.tx = found->second.tx && !hasTx(dir);
    found->second.rxAcl = found->second.rxAcl && found->second.rx;
    found->second.txAcl = found->second.txAcl && found->second.tx;
    if (!found->second.rx && !found->second.tx) {
      port->second.erase(found);
    }
  }
  if (port->second.empty()) {
    addedSources_.erase(port);
    unservedSourcePorts_.erase(intf);
  }
}

RxPortMirrorInfo MirroringResourceMgrSm::rxPortMirrorInfoWriteReq(IntfId intf) const {
  return requestOf(rxWriteReq_, intf);
}

void MirroringResourceMgrSm::rxPortMirrorInfoWriteReqIs(IntfId intf, const RxPortMirrorInfo& info) {
  if (storeRequest(rxWriteReq_, intf, info)) {
    handleRxPortMirrorInfoWriteReq(intf);
  }
}

RxPortMirrorInfo MirroringResourceMgrSm::rxPortMirrorInfoWriteReqDel(IntfId intf) {
  return dropRequest(rxWriteReq_, intf, [this](IntfId port) { handleRxPortMirrorInfoWriteReq(port); });
}

void MirroringResourceMgrSm::rxPortMirrorInfoWriteReqDelAll() {
  while (!rxWriteReq_.empty()) {
    rxPortMirrorInfoWriteReqDel(rxWriteReq_.begin()->first);
  }
}

void MirroringResourceMgrSm::handleRxPortMirrorInfoWriteReq(IntfId intf) {
  TRACE(8, "MirroringResourceMgrSm::handleRxPortMirrorInfoWriteReq {}", intf);
  const auto stored = rxWriteReq_.find(intf);
  RxPortMirrorInfo info = stored != rxWriteReq_.end() ? stored->second : onEveryVid<RxPortMirrorInfo>(intf, {});
  if (!place(*in_.duveStatus, intf, info)) {
    TRACE(8, "MirroringResourceMgrSm::handleRxPortMirrorInfoWriteReq {} not a valid port!", intf);
    return;
  }
  TRACE(8, "MirroringResourceMgrSm::handleRxPortMirrorInfoWriteReq program rxPortMirrorInfo: {}", intf);
  programRxPortMirrorInfo(info);
}

void MirroringResourceMgrSm::programRxPortMirrorInfo(const RxPortMirrorInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::programRxPortMirrorInfo {}", info.intfId);
  RxPortMirrorConfig{.duveStatus = in_.duveStatus, .record = mirrorTables(), .rxPortMirrorInfo = info}.writeHw(
      in_.cmdRingHelper->writeCmdRingConfig());
}

void MirroringResourceMgrSm::resetUncoveredPorts() {
  firstPassDone_ = true;
  resetUncoveredPortsOfNewFaps();
}

// Without sessions every profile is a drop: the ports wait for the first session, which an idle agent may never see.
// A port is reset once while its FAP is programmed and it keeps its place: a port that appears later (a recycle port),
// one that a new port list moves, and the ports of a FAP that comes back are reset as a start resets them, so that run
// time and a start leave the same chips.
//
// A FAP of the other family with the mirror tables is not managed, but its TX profile map and the sessions' sniff
// actions are written with the others', and each start numbers the TX profiles anew: a profile that its port kept from
// an earlier choice of families would lead to whichever session now holds that number, or sniff profile, wherever that
// session now sends, and no removal of a source would reach it. Its ports lose their TX and RX profiles, as a start
// leaves such a FAP: mirrored nowhere.
void MirroringResourceMgrSm::resetUncoveredPortsOfNewFaps() {
  if (!firstPassDone_) {
    return;
  }
  const Status& status = *in_.duveStatus;
  const auto managed = [&](FapId fap) {
    const auto revision = status.fapRevision.get(fap);
    return revision && in_.fapRevMajorList->has(*revision);
  };
  const auto programmed = [&](FapId fap) {
    const FapType type = status.fapType(fap);
    return status.fapRevision.get(fap) && (managed(fap) || type == fapTypeJericho2 || type == fapTypeJericho3) &&
           fapHasCoprocessor(fap);
  };
  const bool reset = !in_.mirroringHwConfig->session.empty();
  in_.txMirroringResourceMgr->unclaimedPortsResetIs(reset);
  std::map<IntfId, PortPlace> kept;
  std::map<IntfId, PortPlace> blank;
  std::set<PortPlace> held;
  std::vector<IntfId> ports;
  // Without a session a start writes no TX profile: the ports that were reset get what a start leaves them, and are
  // reset again with the next session. A source's port gets it as its source goes.
  std::set<PortPlace> vacant;
  // Nor does a port keep a TX profile that an earlier agent gave it: each start numbers the TX profiles anew, and the
  // next session to take that number would receive the port's copies. Each port is blanked once while no session
  // exists, as it is reset once while one does; writing what it already holds changes nothing. A port that egress
  // sFlow samples for its sub-interfaces keeps its 7 for egress sFlow to take back: blank, it would be sampled whole
  // meanwhile.
  std::set<PortPlace> txBlank;
  // Nor an RX profile of a session that went while no agent ran, or of a FAP that mirroring served then: the port would
  // be mirrored to whichever session next takes that id. Each port is cleared once while no session exists.
  std::set<PortPlace> rxBlank;
  std::set<FapId> blankMaps;
  std::erase_if(programmedFaps_, [&](FapId fap) { return !status.fapRevision.get(fap); });
  for (const auto& [intf, port] : status.systemPhyPortId) {
    const auto where = portPlace(status, port);
    if (where && !programmed(where->fapId) && programmedFaps_.contains(where->fapId)) {
      // A port that comes to a FAP that was programmed, while it has no coprocessor, may stand where an earlier agent
      // wrote: its place is cleared once the FAP has one again, if no port holds it then.
      vacatedUnprogrammed_.insert(*where);
    }
    if (!where || !programmed(where->fapId)) {
      continue;
    }
    programmedFaps_.insert(where->fapId);
    held.insert(*where);
    const auto found = uncoveredPortsReset_.find(intf);
    if (!reset) {
      const auto given = uncoveredPortsBlank_.find(intf);
      const bool moved = given == uncoveredPortsBlank_.end() || given->second != *where;
      const bool fresh = moved && !in_.txMirroringResourceMgr->sflowSubIntfProfileHas(intf);
      blank.emplace(intf, *where);
      if (moved && !rxWriteReq_.contains(intf)) {
        rxBlank.insert(*where);
      }
      if (!txWriteReq_.contains(intf) && !in_.txMirroringResourceMgr->sflowTxIntfHas(intf)) {
        if (found != uncoveredPortsReset_.end()) {
          vacant.insert(*where);
        } else if (fresh) {
          txBlank.insert(*where);
        }
        if (fresh) {
          blankMaps.insert(where->fapId);
          // Nor the recycle context that an earlier agent wrote for it, as when the last session went while no agent
          // ran: the cleanup of an agent with nothing to run takes every one away, but a tap port keeps it running.
          in_.txMirroringResourceMgr->earlierIreCtxtRowDel(intf);
        }
      }
    } else if (found != uncoveredPortsReset_.end() && found->second == *where) {
      kept.emplace(intf, *where);
    } else {
      kept.emplace(intf, *where);
      ports.push_back(intf);
    }
  }
  // A FAP port that a port left, and that no port holds now, keeps nothing of what that port mirrored, nor the 7 that
  // egress sFlow gave it for its sub-interfaces while no session exists. One left while its FAP had no coprocessor is
  // cleared once it has one again, as the rewrite of that FAP writes the ports.
  for (const auto* places : {&uncoveredPortsReset_, &uncoveredPortsBlank_}) {
    for (const auto& [intf, where] : *places) {
      if (!held.contains(where) && status.fapRevision.get(where.fapId)) {
        vacatedUnprogrammed_.insert(where);
      }
    }
  }
  std::erase_if(vacatedUnprogrammed_, [&](const PortPlace& where) {
    if (!status.fapRevision.get(where.fapId) || held.contains(where)) {
      return true;
    }
    if (!programmed(where.fapId)) {
      return false;
    }
    vacant.insert(where);
    return true;
  });
  uncoveredPortsReset_ = std::move(kept);
  uncoveredPortsBlank_ = std::move(blank);
  const auto blankPort = [&](const PortPlace& where, bool withRx) {
    TRACE(8, "MirroringResourceMgrSm::resetUncoveredPorts FAP {} port {} core {} mirrors nothing", where.fapId,
          where.fapPortId, where.core);
    BlankPortMirrorConfig{.duveStatus = in_.duveStatus,
                          .record = mirrorTables(),
                          .fapId = where.fapId,
                          .localPortId = where.fapPortId.value(),
                          .localCoreId = where.core,
                          .withRx = withRx}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
  };
  for (const PortPlace& where : vacant) {
    blankPort(where, true);
  }
  for (const PortPlace& where : txBlank) {
    if (!vacant.contains(where)) {
      blankPort(where, rxBlank.contains(where));
    }
  }
  for (const PortPlace& where : rxBlank) {
    if (!vacant.contains(where) && !txBlank.contains(where)) {
      RxPortMirrorInfo info = onEveryVid<RxPortMirrorInfo>(IntfId(), {});
      info.fapId = where.fapId;
      info.localPortId = where.fapPortId.value();
      info.localCoreId = where.core;
      programRxPortMirrorInfo(info);
    }
  }
  // What the TX profiles stand for, as the start that blanks them writes it.
  for (const FapId fap : blankMaps) {
    writeTxMirrorProfileMapping(fap);
  }
  if (ports.empty()) {
    return;
  }
  TRACE(8, "MirroringResourceMgrSm::resetUncoveredPorts of {} ports", ports.size());
  profileMapsAfter_.emplace();
  for (const IntfId intf : ports) {
    if (!rxWriteReq_.contains(intf)) {
      handleRxPortMirrorInfoWriteReq(intf);
    }
    // Egress sFlow's profile on a port that no TX source claims is the port's own setting, not a leftover.
    if (!txWriteReq_.contains(intf) && !in_.txMirroringResourceMgr->sflowTxIntfHas(intf)) {
      handleTxPortMirrorInfoWriteReq(intf);
    }
  }
  const std::set<FapId> faps = std::move(*profileMapsAfter_);
  profileMapsAfter_.reset();
  for (const FapId fap : faps) {
    writeTxMirrorProfileMapping(fap);
  }
}

void MirroringResourceMgrSm::programIreCtxMap(IntfId intf) {
  TRACE(8, "MirroringResourceMgrSm::programIreCtxMap {}", intf);
  in_.txMirroringResourceMgr->programIreCtxMap(intf, IntfId());
}

TxPortMirrorInfo MirroringResourceMgrSm::txPortMirrorInfoWriteReq(IntfId intf) const {
  return requestOf(txWriteReq_, intf);
}

void MirroringResourceMgrSm::txPortMirrorInfoWriteReqIs(IntfId intf, const TxPortMirrorInfo& info) {
  if (storeRequest(txWriteReq_, intf, info)) {
    handleTxPortMirrorInfoWriteReq(intf);
  }
}

TxPortMirrorInfo MirroringResourceMgrSm::txPortMirrorInfoWriteReqDel(IntfId intf) {
  return dropRequest(txWriteReq_, intf, [this](IntfId port) { handleTxPortMirrorInfoWriteReq(port); });
}

void MirroringResourceMgrSm::txPortMirrorInfoWriteReqDelAll() {
  while (!txWriteReq_.empty()) {
    txPortMirrorInfoWriteReqDel(txWriteReq_.begin()->first);
  }
}

void MirroringResourceMgrSm::handleTxPortMirrorInfoWriteReq(IntfId intf) {
  TRACE(8, "MirroringResourceMgrSm::handleTxPortMirrorInfoWriteReq: intfId:{}", intf);
  const auto stored = txWriteReq_.find(intf);
  TxPortMirrorInfo info =
      stored != txWriteReq_.end() ? stored->second : onEveryVid<TxPortMirrorInfo>(intf, SnifProfile(nullTxProfileId));
  if (!place(*in_.duveStatus, intf, info)) {
    TRACE(8, "MirroringResourceMgrSm::handleTxPortMirrorInfoWriteReq {} not a valid port!", intf);
    // A source that goes while its port has no place, its FAP away, is a TX source no more: its IRE context entry,
    // waiting for the FAP's base address or recycle channel, would be written when the FAP comes back.
    if (stored == txWriteReq_.end() && in_.txMirroringResourceMgr->txMirrorIntfHas(intf)) {
      in_.txMirroringResourceMgr->ireCtxtMapDel(intf);
      in_.txMirroringResourceMgr->txMirrorIntfDel(intf);
    }
    return;
  }
  TRACE(8, "MirroringResourceMgrSm::handleTxPortMirrorInfoWriteReq: program txPortMirrorInfo: {}", intf);
  programTxPortMirrorInfo(info);
}

void MirroringResourceMgrSm::programTxPortMirrorInfo(const TxPortMirrorInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::programTxPortMirrorInfo txPortMirrorInfo: {}", info.intfId);
  // Without a session a start writes no TX profile, and a port that the last session's source leaves has none.
  if (fapHasCoprocessor(info.fapId) && !txWriteReq_.contains(info.intfId) && in_.mirroringHwConfig->session.empty()) {
    BlankPortMirrorConfig{.duveStatus = in_.duveStatus,
                          .record = mirrorTables(),
                          .fapId = info.fapId,
                          .localPortId = info.localPortId,
                          .localCoreId = info.localCoreId,
                          .withRx = false}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
  } else if (fapHasCoprocessor(info.fapId)) {
    if (profileMapsAfter_) {
      profileMapsAfter_->insert(info.fapId);
    }
    TxPortMirrorConfig{.duveStatus = in_.duveStatus,
                       .record = mirrorTables(),
                       .txPortMirrorInfo = info,
                       .txMirrorProfileMap = txMirrorProfileMapPerFap(info.fapId),
                       .withProfileMap = !profileMapsAfter_}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
  }
  if (txWriteReq_.contains(info.intfId)) {
    in_.txMirroringResourceMgr->txMirrorIntfIs(info.intfId);
    programIreCtxMap(info.intfId);
  } else if (in_.txMirroringResourceMgr->txMirrorIntfHas(info.intfId)) {
    // A start writes no entry for a port that nothing sends to egress; egress sFlow, told next, writes its own.
    in_.txMirroringResourceMgr->ireCtxtMapDel(info.intfId);
    in_.txMirroringResourceMgr->txMirrorIntfDel(info.intfId);
  } else {
    // Nor for a port that an earlier agent sent there and this one does not, as when the session's targets went while
    // no agent ran.
    in_.txMirroringResourceMgr->earlierIreCtxtRowDel(info.intfId);
  }
}

TxMirrorProfileMap MirroringResourceMgrSm::txMirrorProfileMapPerFap(FapId fap) const {
  TxMirrorProfileMap map;
  for (const U32 free : in_.txMirrorInfo->freeTxProfileId) {
    map.freeTxProfileIdIs(free);
  }
  const auto revision = in_.duveStatus->fapRevision.get(fap);
  const bool greCopies = !greTsEnabled() && (!revision || (revision->revMajor() != 8 && revision->revMajor() != 9));
  for (const auto& [name, info] : in_.txMirrorInfo->txMirrorSessionInfo) {
    U8 target = info->sniffProfile();
    if (greCopies && txGreSession_.contains(SnifProfile(target))) {
      target = static_cast<U8>(target + txGreProfileOffset);
    }
    map.txProfileIdToSniffProfileIs(info->txProfileId(), target);
    QEL_ASSERT_AS(!in_.txMirrorInfo->freeTxProfileIdHas(info->txProfileId()),
                  "!txMirrorInfo()->freeTxProfileIdHas( txMirrorSessionInfo.txProfileId() )");
  }
  return map;
}

void MirroringResourceMgrSm::txSessionProfileFollows(const Pelto::String& session, U8 sniffProfile) {
  const auto info = in_.txMirrorInfo->txMirrorSessionInfo(session);
  if (!info || info->sniffProfile() == sniffProfile) {
    return;
  }
  TRACE(4, "MirroringResourceMgrSm::txSessionProfileFollows {}: TX profile {} now maps to {}, not {}", session,
        info->txProfileId(), sniffProfile, info->sniffProfile());
  info->sniffProfileIs(sniffProfile);
  writeTxMirrorProfileMappingOnAllFaps();
}

Pelto::Ptr<TxMirrorSessionInfo> MirroringResourceMgrSm::takeTxProfile(const Pelto::String& session, U8 sniffProfile) {
  auto info = in_.txMirrorInfo->txSessionTake(session, sniffProfile);
  writeTxMirrorProfileMappingOnAllFaps();
  return info;
}

void MirroringResourceMgrSm::releaseTxProfile(const Pelto::String& session) {
  in_.txMirrorInfo->txSessionRelease(session);
  writeTxMirrorProfileMappingOnAllFaps();
}

void MirroringResourceMgrSm::writeTxMirrorProfileMappingOnAllFaps(const std::set<FapId>& written) const {
  for (const auto& [name, fap] : in_.duveStatus->fapId) {
    if (!written.contains(fap) && fapHasCoprocessor(fap)) {
      writeTxMirrorProfileMapping(fap);
    }
  }
}

void MirroringResourceMgrSm::writeTxMirrorProfileMapping(FapId fap) const {
  TxMirrorProfileMappingConfig{.duveStatus = in_.duveStatus,
                               .record = mirrorTables(),
                               .txMirrorProfileMap = txMirrorProfileMapPerFap(fap),
                               .fapId = fap}
      .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
}

PortMirrorTablesRecord* MirroringResourceMgrSm::mirrorTables() const {
  return &in_.txMirroringResourceMgr->portMirrorTablesRecord();
}

void MirroringResourceMgrSm::writeTxMirrorTablesAgain(FapId fap) const {
  mirrorTables()->writeTxAgain(in_.cmdRingHelper->writeCmdRingConfig(), in_.duveStatus, fap);
}

void MirroringResourceMgrSm::writeRxMirrorTablesAgain(FapId fap) const {
  mirrorTables()->writeRxAgain(in_.cmdRingHelper->writeCmdRingConfig(), in_.duveStatus, fap);
}

void MirroringResourceMgrSm::setPortConfigForTxMirrorPorts(bool enable) {
  in_.txMirroringResourceMgr->programDefaultSnpStrengthForTxMirrorPorts(enable);
}

void MirroringResourceMgrSm::txGreSessionUpdate(const Pelto::String& name) {
  TRACE(9, "MirroringResourceMgrSm::txGreSessionUpdate {}", name);
  const auto session = in_.mirroringHwConfig->session(name);
  const auto info = in_.txMirrorInfo->txMirrorSessionInfo(name);
  bool gre = session && info && !info->txSrcIntf.empty();
  if (gre) {
    gre = false;
    for (const IntfId target : session->targetIntf) {
      gre = gre || Vorin::TunnelIntfId::isTunnelIntfId(target);
    }
  }
  std::optional<SnifProfile> copied;
  if (gre) {
    copied = sessionProfile(session->id(), "txGreSessionUpdate");
  }
  // The copy of a session whose id changed leaves the profile of its old id.
  for (const auto& [profile, owner] : std::map(txGreSession_)) {
    if (owner == name && profile != copied) {
      txGreSessionDel(profile);
    }
  }
  if (copied) {
    txGreSessionIs(*copied, name);
  }
}

// The generic machine tells of a session's coming, going, id and targets only through its destinations, and has none
// to tell of for a session without a target or whose GRE tunnel has no tunnel yet. Egress-ACL sources and congestion
// hold such a session's TX information all the same, and a start maps its TX profile by the id and targets that stand.
void MirroringResourceMgrSm::handleSessionIdOrTargets(const Pelto::String& name) {
  // The session's egress-ACL records are programmed once it has an id, and go with the session or its id.
  handleConfiguredFilteredTxMirrorInfo(name);
  const auto session = in_.mirroringHwConfig->session(name);
  if (const auto profile = session ? sessionProfile(session->id(), "handleSessionIdOrTargets") : std::nullopt) {
    txSessionProfileFollows(name, static_cast<U8>(profile->value()));
  }
  txGreSessionUpdate(name);
}

void MirroringResourceMgrSm::txGreSessionIs(SnifProfile profile, const Pelto::String& name) {
  const auto [position, inserted] = txGreSession_.try_emplace(profile, name);
  if (!inserted) {
    if (position->second == name) {
      return;
    }
    position->second = name;
  }
  handleTxGreSession(profile);
}

Pelto::String MirroringResourceMgrSm::txGreSessionDel(SnifProfile profile) {
  auto removed = txGreSession_.extract(profile);
  if (!removed) {
    return {};
  }
  handleTxGreSession(profile);
  return removed.mapped();
}

void MirroringResourceMgrSm::txGreSessionDelAll() {
  while (!txGreSession_.empty()) {
    txGreSessionDel(txGreSession_.begin()->first);
  }
}

void MirroringResourceMgrSm::handleTxGreSession(SnifProfile profile) {
  TRACE(8, "MirroringResourceMgrSm::handleTxGreSession {}", profile);
  const SnifProfile greProfile(profile.value() + txGreProfileOffset);
  if (const auto owner = txGreSession_.find(profile); owner != txGreSession_.end()) {
    return programTxGreSession(mirrorActions_->actionCmd(profile), greProfile, owner->second);
  }
  mirrorActions_->actionCmdDel(greProfile);
  // The FAPs still lead the session's TX profile to the copy that went.
  for (const auto& [name, info] : in_.txMirrorInfo->txMirrorSessionInfo) {
    if (info->sniffProfile() == profile.value()) {
      rewriteTxProfileMapping(info.get());
    }
  }
}

void MirroringResourceMgrSm::programTxGreSession(const ActionCmdMirrorInfo& action, SnifProfile greProfile,
                                                 const Pelto::String& name) {
  TRACE(8, "MirroringResourceMgrSm::programTxGreSession {} {}", name, greProfile);
  ActionCmdMirrorInfo copy;
  copy.prob = action.prob;
  copy.outlifValue = action.outlifValue;
  copy.truncate = action.truncate;
  copy.ftmhBaseInfo = action.ftmhBaseInfo;
  copy.destinationId = action.destinationId;
  copy.destIntf = action.destIntf;
  copy.counterPtr0Enable = action.counterPtr0Enable;
  copy.outboundProb = action.outboundProb;
  copy.setTcDp(action.dpEnable);
  copy.ftmhBaseInfo.asePresent = true;
  copy.aseHeaderInfo = 3;
  copy.removeSystemHeaders = true;
  copy.sniffAppendMode = true;
  copy.keepIncomingSystemHeaders = false;
  copy.headerSize = 19;
  copy.mirrorProfile = greProfile;
  mirrorActions_->actionCmdIs(greProfile, copy);
  rewriteTxProfileMapping(in_.txMirrorInfo->txMirrorSessionInfo(name).get());
}

void MirroringResourceMgrSm::rewriteTxProfileMapping(const TxMirrorSessionInfo* session) {
  if (!session) {
    return;
  }
  std::set<FapId> written;
  for (const InterfaceAndAclKey& source : session->txSrcIntf) {
    TxPortMirrorInfo where(source.intf);
    if (!place(*in_.duveStatus, source.intf, where) || !fapHasCoprocessor(where.fapId)) {
      continue;
    }
    EpmfPortMirrorConfig{.duveStatus = in_.duveStatus,
                         .record = mirrorTables(),
                         .txMirrorInfo = in_.txMirrorInfo,
                         .txMirrorProfileMap = txMirrorProfileMapPerFap(where.fapId),
                         .epmfMirrorInfo = in_.epmfMirrorInfo,
                         .fapId = where.fapId,
                         .localCoreId = where.localCoreId}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
    written.insert(where.fapId);
  }
  // The TX profile stands for the same copy on every FAP, with a source there or not (and with none left while the
  // session's egress-PMF profile keeps it).
  writeTxMirrorProfileMappingOnAllFaps(written);
}

}  // namespace Hardware::Duve::Mivo
