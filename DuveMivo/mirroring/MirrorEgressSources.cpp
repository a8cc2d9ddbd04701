#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/ExemEmTableWriter.h"
#include "DuveMivo/chip/PortMirrorConfig.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/Messages.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/DuveMirroring.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Trace.h"

// Mirroring through the egress PMF: egress-ACL sources and congestion sessions. Each such session holds a TX mirror
// profile and one of at most three egress PMF profiles; every FAP core maps the egress PMF profile to the TX profile,
// and the profile is published for the ACL programming, which puts it into the ACL's action. A session that finds no
// free profile waits, and every release lets the waiting sessions try again.
//
// The egress-ACL sources come from the ACL programming's configuration, and, with filtered TX mirroring to GRE on, from
// the generic machine's egress ACL hooks; then the manager's own set of them decides which are programmed.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

namespace {

/// The limit that the messages name, whatever the chips' pool holds.
constexpr int egressAclSessionLimit = 3;

const Qel::LogHandle txSessionLimit = MIRRORING_TX_DIR_SESSION_LIMIT_EXCEEDED;
const Qel::LogHandle egressAclLimit = MIRRORING_EGRESS_ACL_SESSION_LIMIT_EXCEEDED;
const Qel::LogHandle egressAclNormal = MIRRORING_EGRESS_ACL_SESSION_NORMAL;
const Qel::LogHandle congestionLimit = MIRRORING_EGRESS_HARDWARE_RESOURCE_LIMIT_EXCEEDED;
const Qel::LogHandle congestionNormal = MIRRORING_EGRESS_HARDWARE_RESOURCE_NORMAL;

bool isEgressDirection(Mirroring::Direction dir) {
  return dir == Mirroring::Direction::both || dir == Mirroring::Direction::tx;
}

}  // namespace

bool MirroringResourceMgrSm::filteredTxMirroringToGre() {
  return VeskToggles::getToggleState("DuveToggles.json", "J2FilteredTxMirroringToGRE");
}

std::optional<SnifProfile> MirroringResourceMgrSm::configuredProfile(const Pelto::String& session,
                                                                     const char* operation) const {
  const auto config = in_.mirroringHwConfig->session(session);
  if (!config || config->id() == Mirroring::Session::noId) {
    TRACE(8, "MirroringResourceMgrSm::{} Session Id not created for {}", operation, session);
    return std::nullopt;
  }
  return sessionProfile(config->id(), operation);
}

// ACL sources.

bool MirroringResourceMgrSm::hasHwSrcAcl(IntfId intf) const {
  const IntfId parent = in_.smcd->portToLag.get(intf).value_or(IntfId());
  const auto hasAcl = [](const Mirroring::Session& session, IntfId source) {
    const auto src = source ? session.srcIntf(source.stringValue()) : nullptr;
    return src && !src->aclName().empty();
  };
  for (const auto& [name, session] : in_.mirroringHwConfig->session) {
    if (hasAcl(*session, intf) || hasAcl(*session, parent)) {
      return true;
    }
  }
  return false;
}

std::optional<Nox::AclKey> MirroringResourceMgrSm::getAclKey(const Pelto::String& session, IntfId intf) const {
  const auto config = in_.mirroringHwConfig->session(session);
  if (!config) {
    return std::nullopt;
  }
  auto src = config->srcIntf(intf.stringValue());
  if (const auto parent = in_.smcd->portToLag.get(intf); !src && parent) {
    src = config->srcIntf(parent->stringValue());
  }
  if (!src) {
    return std::nullopt;
  }
  return Nox::AclKey{.name = src->aclName(), .aclType = src->aclType(), .direction = 1};
}

bool MirroringResourceMgrSm::sessionListsSource(const Pelto::String& session, IntfId intf) const {
  const auto config = in_.mirroringHwConfig->session(session);
  if (!config) {
    return false;
  }
  const auto parent = in_.smcd->portToLag.get(intf);
  return config->srcIntfHas(intf.stringValue()) || (parent && config->srcIntfHas(parent->stringValue()));
}

bool MirroringResourceMgrSm::doAddHwSrcAcl(const Pelto::String& session, int sniffProfile, IntfId srcIntf,
                                           Mirroring::Direction dir) {
  TRACE(8, "MirroringResourceMgrSm::doAddHwSrcAcl session: {} globalId: {} srcIntf: {} direction: {}", session,
        sniffProfile, srcIntf, static_cast<U32>(dir));
  // The ACL decides what is mirrored: the port no longer is as a whole. The source stays recorded as added, narrowed,
  // so that a port that comes back from a FAP that mirroring does not serve has the ACL take its request away again,
  // as a start does after the session's add, rather than keeping an earlier session's profile that this one replaced.
  if (hasHwSrcAcl(srcIntf)) {
    std::optional<AddedSource> added;
    if (const auto port = addedSources_.find(srcIntf); port != addedSources_.end()) {
      if (const auto found = port->second.find(session); found != port->second.end()) {
        added = found->second;
      }
    }
    const bool unserved = unservedSourcePorts_.contains(srcIntf);
    doRemoveSourceFromHardware(session, sniffProfile, srcIntf, dir);
    if (added) {
      const bool egress = isEgressDirection(dir);
      added->rxAcl = added->rxAcl || (added->rx && !egress);
      added->txAcl = added->txAcl || (added->tx && egress);
      addedSources_[srcIntf][session] = *added;
      if (unserved) {
        unservedSourcePorts_.insert(srcIntf);
      }
    }
  }
  if (!isEgressDirection(dir) || !in_.mirroringHwConfig->sessionHas(session) || !filteredTxMirroringToGre() ||
      !hasHwSrcAcl(srcIntf)) {
    return true;
  }
  const auto aclKey = getAclKey(session, srcIntf);
  if (!aclKey) {
    TRACE(8, "MirroringResourceMgrSm::doAddHwSrcAcl {} does not list {}", session, srcIntf);
    return true;
  }
  const MirrorSessionAndSrcInfo info{.session = session, .intf = srcIntf, .aclKey = *aclKey};
  if (!localFilteredTxMirrorInfoHas(info)) {
    TRACE(0, "Adding filtered Tx mirror Info {} acl {}", session, aclKey->name);
    localFilteredTxMirrorInfoIs(info);
  }
  // Recorded only, the source would wait for the next full pass.
  handleFilteredTxMirrorInfo(info);
  if (const auto profile = in_.mirrorEgressAclStatus->epmfMirrorProfileInfo.get(session)) {
    TRACE(0, "Egress PMF mirror profile ID {} allocated for session {}", profile->value(), session);
    return true;
  }
  return false;
}

void MirroringResourceMgrSm::doRemoveHwSrcAcl(const Pelto::String& session, int sniffProfile, IntfId srcIntf,
                                              Mirroring::Direction dir) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveHwSrcAcl session: {} globalId: {} srcIntf: {} direction: {}", session,
        sniffProfile, srcIntf, static_cast<U32>(dir));
  if (const auto port = addedSources_.find(srcIntf); port != addedSources_.end()) {
    if (const auto found = port->second.find(session); found != port->second.end()) {
      (isEgressDirection(dir) ? found->second.txAcl : found->second.rxAcl) = false;
    }
  }
  // The port is mirrored as a whole again only for a session that still has it as a source: a TX profile taken for
  // a session that goes would never be given back.
  if (!hasHwSrcAcl(srcIntf) && sessionListsSource(session, srcIntf) &&
      !doAddSourceToHardware(session, sniffProfile, srcIntf, dir)) {
    TRACE(8, "MirroringResourceMgrSm::doRemoveHwSrcAcl failed to restore {}", srcIntf);
  }
  if (!filteredTxMirroringToGre()) {
    return;
  }
  const auto config = in_.mirroringHwConfig->session(session);
  if (!config || config->srcIntf.empty()) {
    doRemoveLocalFilteredTxMirrorInfo(session);
  } else {
    TRACE(8, "There are still active sources for {} keeping Egress PMF mirror profile ID", session);
    // The source's own record goes all the same when its egress ACL does: kept, it would stay in the egress PMF while
    // its session is out of the chips, where a start never records it. An ingress ACL's removal leaves it: the port
    // may be a filtered TX source of the session itself, which a start records.
    if (isEgressDirection(dir)) {
      removeLocalFilteredTxMirrorInfo(session, srcIntf);
    }
  }
}

// Egress-PMF resources.

void MirroringResourceMgrSm::addEpmfResourcesToSession(const Pelto::String& session) {
  TRACE(8, "MirroringResourceMgrSm::addEpmfResourcesToSession {}", session);
  const auto sniffProfile = static_cast<U8>(in_.mirroringHwConfig->session(session)->id() + 1);
  if (!in_.txMirrorInfo->txMirrorSessionInfoHas(session)) {
    takeTxProfile(session, sniffProfile);
  }
  txSessionProfileFollows(session, sniffProfile);
  if (!in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(session)) {
    // The profile that the session had before a restart, if it is still free; the ACLs' actions carry it.
    U8 profile = *in_.epmfMirrorInfo->freeEpmfProfileId.begin();
    if (const auto published = in_.mirrorEgressAclStatus->epmfMirrorProfileInfo.get(session)) {
      if (in_.epmfMirrorInfo->freeEpmfProfileIdHas(published->value())) {
        profile = published->value();
      } else {
        TRACE(0, "MirroringResourceMgrSm::addEpmfResourcesToSession {}: published profile {} is taken, using {}",
              session, published->value(), profile);
      }
    }
    in_.epmfMirrorInfo->epmfSessionTake(session, profile);
  }
}

bool MirroringResourceMgrSm::removeEpmfResourcesFromSession(const Pelto::String& session) {
  TRACE(8, "MirroringResourceMgrSm::removeEpmfResourcesFromSession {}", session);
  QEL_ASSERT_AS(in_.txMirrorInfo->txMirrorSessionInfoHas(session), "txMirrorInfo()->txMirrorSessionInfoHas( session )");
  bool released = false;
  if (const auto epmf = in_.epmfMirrorInfo->epmfMirrorSessionInfo(session); epmf && epmf->epmfSrcIntf.empty()) {
    in_.epmfMirrorInfo->epmfSessionRelease(session);
    released = true;
  }
  if (const auto tx = in_.txMirrorInfo->txMirrorSessionInfo(session); tx->txSrcIntf.empty()) {
    releaseTxProfile(session);
    released = true;
  }
  return released;
}

void MirroringResourceMgrSm::writeEpmfPortMirrorConfig(FapId fap, LocalCoreId core, bool withProfileMap) const {
  if (!fapHasCoprocessor(fap)) {
    return;
  }
  EpmfPortMirrorConfig{.duveStatus = in_.duveStatus,
                       .record = mirrorTables(),
                       .txMirrorInfo = in_.txMirrorInfo,
                       .txMirrorProfileMap = txMirrorProfileMapPerFap(fap),
                       .epmfMirrorInfo = in_.epmfMirrorInfo,
                       .fapId = fap,
                       .localCoreId = core,
                       .withProfileMap = withProfileMap}
      .writeHw(in_.cmdRingHelper->writeCmdRingConfig());
}

// The FAP's profile map is the same for every core, and one write reaches them all: it goes with the first core's.
void MirroringResourceMgrSm::writeEpmfPortMirrorConfigOnFap(FapId fap) const {
  const U8 cores = in_.duveStatus->numCores.get(fap).value_or(0);
  for (U8 core = 0; core < cores; ++core) {
    writeEpmfPortMirrorConfig(fap, LocalCoreId(core), core == 0);
  }
}

void MirroringResourceMgrSm::programEpmfPortMirrorConfigOnAllFaps() const {
  TRACE(8, "MirroringResourceMgrSm::programEpmfPortMirrorConfigOnAllFaps");
  for (const auto& [name, fap] : in_.duveStatus->fapId) {
    writeEpmfPortMirrorConfigOnFap(fap);
  }
}

// Every core maps the egress PMF profiles alike, from the sessions that hold them: once a profile changes hands, a
// core that is not written would send a profile's copies to the session that held it before, or to none, and unlike
// what a start writes. A source that only joins or leaves a session's profile changes no core's map but its own.
void MirroringResourceMgrSm::writeEpmfMapAfterSourceChange(bool profileChangedHands, FapId fap,
                                                           LocalCoreId core) const {
  if (profileChangedHands) {
    programEpmfPortMirrorConfigOnAllFaps();
  } else {
    writeEpmfPortMirrorConfig(fap, core);
  }
}

void MirroringResourceMgrSm::publishEpmfProfile(const Pelto::String& session) {
  const auto epmf = in_.epmfMirrorInfo->epmfMirrorSessionInfo(session);
  in_.mirrorEgressAclStatus->epmfMirrorProfileInfoIs(session, EpmfMirrorProfile(epmf->epmfProfileId()));
}

void MirroringResourceMgrSm::withdrawEpmfProfileIfReleased(const Pelto::String& session) {
  if (!in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(session)) {
    in_.mirrorEgressAclStatus->epmfMirrorProfileInfoDel(session);
  }
}

// Reported at every refusal.
bool MirroringResourceMgrSm::txProfileAvailable(const Pelto::String& session) const {
  if (!in_.txMirrorInfo->txMirrorSessionInfoHas(session) && in_.txMirrorInfo->freeTxProfileId.empty()) {
    Qel::log(txSessionLimit, session, lastSessionTxProfileId);
    return false;
  }
  return true;
}

bool MirroringResourceMgrSm::epmfProfileAvailable(const Pelto::String& session) const {
  return in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(session) || !in_.epmfMirrorInfo->freeEpmfProfileId.empty();
}

void MirroringResourceMgrSm::doAddEpmfSourceToHardware(const MirrorSessionAndSrcInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::doAddEpmfSourceToHardware {}", info);
  if (!in_.mirroringHwConfig->sessionHas(info.session)) {
    TRACE(8, "MirroringResourceMgrSm::doAddEpmfSourceToHardware {} does not have a valid destination yet!",
          info.session);
    dropHeldEpmfSource(info);
    return;
  }
  // A session without an id, or with one that no session may have, would take profiles for nothing.
  if (!configuredProfile(info.session, "doAddEpmfSourceToHardware")) {
    dropHeldEpmfSource(info);
    return;
  }
  const auto place = portPlace(*in_.duveStatus, info.intf);
  if (!place) {
    TRACE(8, "MirroringResourceMgrSm::doAddEpmfSourceToHardware {} not a valid port!", info.intf);
    return;
  }
  if (!txProfileAvailable(info.session)) {
    return;
  }
  if (!epmfProfileAvailable(info.session)) {
    maybeLogStatusForSessionAndAcl(info.session, info.aclKey, false);
    return;
  }
  const bool takesProfile = !in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(info.session);
  addEpmfResourcesToSession(info.session);
  const InterfaceAndAclKey source{.intf = info.intf, .aclKey = info.aclKey};
  in_.txMirrorInfo->txMirrorSessionInfo(info.session)->txSrcIntfIs(source);
  in_.epmfMirrorInfo->epmfMirrorSessionInfo(info.session)->epmfSrcIntfIs(source);
  writeEpmfMapAfterSourceChange(takesProfile, place->fapId, place->core);
  publishEpmfProfile(info.session);
  staleEpmfMirrorProfileDel(info.session);
  maybeLogStatusForSessionAndAcl(info.session, info.aclKey, true);
}

// A source that a start would not hold: the record outlives its session or the session's id, or its port lies on a
// FAP that mirroring does not serve. What the session held for it goes, as a start, which holds nothing for it, leaves
// it; a source that the session never held releases nothing.
void MirroringResourceMgrSm::dropHeldEpmfSource(const MirrorSessionAndSrcInfo& info) {
  const auto epmf = in_.epmfMirrorInfo->epmfMirrorSessionInfo(info.session);
  if (epmf && epmf->epmfSrcIntfHas(InterfaceAndAclKey{.intf = info.intf, .aclKey = info.aclKey})) {
    doRemoveEpmfSourceFromHardware(info);
  }
}

bool MirroringResourceMgrSm::otherEgressAclSourceHas(const MirrorSessionAndSrcInfo& info) const {
  const auto sameAcl = [&info](const MirrorSessionAndSrcInfo& other) {
    return other != info && other.session == info.session && other.aclKey == info.aclKey;
  };
  if (filteredTxMirroringToGre()) {
    return std::ranges::any_of(localFilteredTxMirrorInfo_, sameAcl);
  }
  return std::ranges::any_of(in_.mirrorAclConfig->filteredTxMirrorInfo, sameAcl);
}

void MirroringResourceMgrSm::doRemoveEpmfSourceFromHardware(const MirrorSessionAndSrcInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveEpmfSourceFromHardware {}", info);
  if (!otherEgressAclSourceHas(info)) {
    epmfMirrorProfileUnavailableLogDel(SessionAndAclKey{.session = info.session, .aclKey = info.aclKey});
  }
  const auto epmf = in_.epmfMirrorInfo->epmfMirrorSessionInfo(info.session);
  if (!epmf) {
    return;
  }
  const InterfaceAndAclKey source{.intf = info.intf, .aclKey = info.aclKey};
  const auto config = in_.mirroringHwConfig->session(info.session);
  // Congestion holds the profiles of a session that has no egress-ACL source at all. A source that the session never
  // held must not release them: the full pass that the release calls would take them back for congestion, and hand
  // them again to the next such source, without end.
  if (!epmf->epmfSrcIntfHas(source) && config && config->congestionMonitor()) {
    return;
  }
  epmf->epmfSrcIntfDel(source);
  in_.txMirrorInfo->txMirrorSessionInfo(info.session)->txSrcIntfDel(source);
  // The congestion entry carries the profile that goes now; the next holder of the profile must not get its copies.
  // The chips' entry tells, not the configuration: a session that goes, or stops monitoring congestion, may lose its
  // last egress-ACL source first, and its congestion removal then finds no profile to take the entry away with.
  const bool congestionEntryGoes =
      epmf->epmfSrcIntf.empty() && in_.exemEmTableWriter->congestionEntryCarries(info.session);
  if (congestionEntryGoes) {
    in_.exemEmTableWriter->programExemCongestionEntry(info.session, false);
  }
  const bool released = removeEpmfResourcesFromSession(info.session);
  if (congestionEntryGoes) {
    programCongestionEntryOfSession();
  }
  if (const auto place = portPlace(*in_.duveStatus, info.intf)) {
    writeEpmfMapAfterSourceChange(released, place->fapId, place->core);
  } else if (released) {
    programEpmfPortMirrorConfigOnAllFaps();
  }
  withdrawEpmfProfileIfReleased(info.session);
  if (released) {
    programEpmfHardwareResourceAll();
  }
}

void MirroringResourceMgrSm::programEpmfHardwareResourceAll() {
  // A release during the pass asks for another pass; it runs once this one has ended, never inside it.
  if (epmfPassRunning_) {
    epmfPassAgain_ = true;
    return;
  }
  epmfPassRunning_ = true;
  do {
    epmfPassAgain_ = false;
    TRACE(4, "MirroringResourceMgrSm::programEpmfHardwareResourceAll");
    handleFilteredTxMirrorInfo();
    for (const Pelto::String& name : in_.mirroringHwConfig->session.keys()) {
      const auto session = in_.mirroringHwConfig->session(name);
      if (session && session->congestionMonitor()) {
        doHandleCongestionMonitor(name);
      }
    }
  } while (epmfPassAgain_);
  epmfPassRunning_ = false;
}

// Congestion mirroring.

void MirroringResourceMgrSm::doHandleCongestionMonitor(const Pelto::String& session) {
  // A session that is gone monitors nothing.
  const auto config = in_.mirroringHwConfig->session(session);
  const bool congestionMonitor = config && config->congestionMonitor();
  TRACE(4, "MirroringResourceMgrSm::doHandleCongestionMonitor Session: {}, CongestionMonitor: {}", session,
        congestionMonitor);
  if (congestionMonitor) {
    doAddEpmfResourcesForCongestionSession(session);
  } else {
    doRemoveEpmfResourcesForCongestionSession(session);
  }
}

void MirroringResourceMgrSm::doAddEpmfResourcesForCongestionSession(const Pelto::String& session) {
  TRACE(8, "MirroringResourceMgrSm::doAddEpmfResourcesForCongestionSession session: {}", session);
  if (!configuredProfile(session, "doAddEpmfResourcesForCongestionSession")) {
    return;
  }
  if (!txProfileAvailable(session)) {
    return;
  }
  if (!epmfProfileAvailable(session)) {
    maybeLogStatusForCongestionSession(session, false);
    return;
  }
  addEpmfResourcesToSession(session);
  programEpmfPortMirrorConfigOnAllFaps();
  if (congestionEntrySession() == session) {
    in_.exemEmTableWriter->programExemCongestionEntry(session, true);
  }
  publishEpmfProfile(session);
  staleEpmfMirrorProfileDel(session);
  maybeLogStatusForCongestionSession(session, true);
}

void MirroringResourceMgrSm::doRemoveEpmfResourcesForCongestionSession(const Pelto::String& session) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveEpmfResourcesForCongestionSession session: {}", session);
  const auto epmf = in_.epmfMirrorInfo->epmfMirrorSessionInfo(session);
  if (!epmf) {
    return;
  }
  // Egress ACLs that still mirror to the session keep its profiles through their sources; congestion no longer does.
  // An egress ACL that names the session while none of its sources is held keeps nothing: a start gives such a
  // session no profile, nor one that has gone.
  if (in_.mirrorAclConfig && in_.mirrorAclConfig->egressMirroringSessionHas(session) && !epmf->epmfSrcIntf.empty()) {
    in_.exemEmTableWriter->programExemCongestionEntry(session, false);
    programCongestionEntryOfSession();
    return;
  }
  in_.exemEmTableWriter->programExemCongestionEntry(session, false);
  const bool released = removeEpmfResourcesFromSession(session);
  programCongestionEntryOfSession();
  withdrawEpmfProfileIfReleased(session);
  programEpmfPortMirrorConfigOnAllFaps();
  if (released) {
    programEpmfHardwareResourceAll();
  }
}

std::optional<Pelto::String> MirroringResourceMgrSm::congestionEntrySession() const {
  std::optional<Pelto::String> owner;
  for (const Pelto::String& name : in_.mirroringHwConfig->session.keys()) {
    const auto config = in_.mirroringHwConfig->session(name);
    if (config && config->congestionMonitor() && in_.epmfMirrorInfo->epmfMirrorSessionInfoHas(name)) {
      owner = name;
    }
  }
  return owner;
}

void MirroringResourceMgrSm::programCongestionEntryOfSession() {
  if (const auto owner = congestionEntrySession()) {
    in_.exemEmTableWriter->programExemCongestionEntry(*owner, true);
  }
}

// The profiles published before a restart.

void MirroringResourceMgrSm::markStaleEpmfMirrorProfile() {
  TRACE(8, "MirroringResourceMgrSm::markStaleEpmfMirrorProfile");
  for (const Pelto::String& session : in_.mirrorEgressAclStatus->epmfMirrorProfileInfo.keys()) {
    staleEpmfMirrorProfileIs(session);
  }
}

void MirroringResourceMgrSm::sweepStaleEpmfMirrorProfile() {
  TRACE(8, "MirroringResourceMgrSm::sweepStaleEpmfMirrorProfile");
  for (const Pelto::String& session : std::set(staleEpmfMirrorProfile_)) {
    in_.mirrorEgressAclStatus->epmfMirrorProfileInfoDel(session);
    staleEpmfMirrorProfileDel(session);
  }
}

// An earlier agent that published egress-PMF profiles may have left the congestion entry, and the TX profile map that
// its profiles lead through, in the chips, which keep both over a restart: a session that went, or stopped monitoring
// congestion, while no agent ran has nobody to take them away. A start writes neither for sessions it does not hold.
// What the earlier agent published does not tell of the entry: its own removal may still have waited in the rings when
// it was killed, after it had withdrawn the profile, and those messages never run. Nor does it tell where the entry
// stands: FAPs that took it before they ran TAP aggregation keep it, which this start's add does not reach.
void MirroringResourceMgrSm::takeAwayLeftCongestionMirroring(bool earlierEpmfProfiles) {
  if (!congestionEntrySession()) {
    in_.exemEmTableWriter->removeExemCongestionEntry();
  } else {
    in_.exemEmTableWriter->removeExemCongestionEntryFromTapAggFaps();
  }
  // A TX profile taken in this start has written the map on every FAP already.
  if (earlierEpmfProfiles && in_.txMirrorInfo->txMirrorSessionInfo.empty()) {
    writeTxMirrorProfileMappingOnAllFaps();
  }
}

// Each refusal is reported once, until the pair is programmed or its last source goes.

void MirroringResourceMgrSm::maybeLogStatusForSessionAndAcl(const Pelto::String& session, const Nox::AclKey& aclKey,
                                                            bool ok) {
  const SessionAndAclKey key{.session = session, .aclKey = aclKey};
  if (!ok && !epmfMirrorProfileUnavailableLogHas(key)) {
    Qel::log(egressAclLimit, session, aclKey.name, egressAclSessionLimit);
    epmfMirrorProfileUnavailableLogIs(key);
  } else if (ok && epmfMirrorProfileUnavailableLogDel(key)) {
    Qel::log(egressAclNormal, session, aclKey.name);
  }
}

void MirroringResourceMgrSm::maybeLogStatusForCongestionSession(const Pelto::String& session, bool ok) {
  const SessionAndAclKey key{.session = session};
  if (!ok && !epmfMirrorProfileUnavailableLogHas(key)) {
    Qel::log(congestionLimit, session, egressAclSessionLimit);
    epmfMirrorProfileUnavailableLogIs(key);
  } else if (ok && epmfMirrorProfileUnavailableLogDel(key)) {
    Qel::log(congestionNormal, session);
  }
}

// Filtered TX mirroring.

void MirroringResourceMgrSm::handleFilteredTxMirrorInfo(const MirrorSessionAndSrcInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::handleFilteredTxMirrorInfo info: {}", info);
  const auto place = portPlace(*in_.duveStatus, info.intf);
  if (!place) {
    TRACE(8, "MirroringResourceMgrSm::handleFilteredTxMirrorInfo {} not a valid port!", info.intf);
    doRemoveEpmfSourceFromHardware(info);
    return;
  }
  // A chip without egress-PMF mirroring, or of the family that mirroring does not serve, takes no source; one that a
  // port list moved there gives back what it held on the FAP it left, or it would keep its session's profiles, which
  // no start takes for it.
  const auto revision = in_.duveStatus->fapRevision.get(place->fapId);
  if (!revision || !in_.fapRevMajorList->has(*revision)) {
    dropHeldEpmfSource(info);
    return;
  }
  const bool present = filteredTxMirroringToGre() ? localFilteredTxMirrorInfoHas(info)
                                                  : in_.mirrorAclConfig->filteredTxMirrorInfoHas(info);
  if (present) {
    doAddEpmfSourceToHardware(info);
  } else {
    doRemoveEpmfSourceFromHardware(info);
  }
}

void MirroringResourceMgrSm::handleFilteredTxMirrorInfo() {
  TRACE(8, "MirroringResourceMgrSm::handleFilteredTxMirrorInfo");
  const auto configured = in_.mirrorAclConfig->filteredTxMirrorInfo.keys();
  if (!filteredTxMirroringToGre()) {
    for (const MirrorSessionAndSrcInfo& info : configured) {
      handleFilteredTxMirrorInfo(info);
    }
    return;
  }
  // A record of the ACL programming joins the manager's own set and is programmed at once: noted only, it would wait
  // for the next pass, which a start makes and run time may never.
  for (const MirrorSessionAndSrcInfo& info : configured) {
    localFilteredTxMirrorInfoIs(info);
    handleFilteredTxMirrorInfo(info);
  }
  // The sources of the egress ACL hooks, which a release lets try again.
  for (const MirrorSessionAndSrcInfo& info : std::set(localFilteredTxMirrorInfo_)) {
    if (!in_.mirrorAclConfig->filteredTxMirrorInfoHas(info) && localFilteredTxMirrorInfoHas(info)) {
      handleFilteredTxMirrorInfo(info);
    }
  }
}

void MirroringResourceMgrSm::handleGlobalFilteredTxMirrorInfo(const MirrorSessionAndSrcInfo& info) {
  TRACE(8, "MirroringResourceMgrSm::handleGlobalFilteredTxMirrorInfo {}", info);
  if (!filteredTxMirroringToGre()) {
    handleFilteredTxMirrorInfo(info);
  } else if (in_.mirrorAclConfig->filteredTxMirrorInfoHas(info)) {
    localFilteredTxMirrorInfoIs(info);
    handleFilteredTxMirrorInfo(info);
  } else {
    localFilteredTxMirrorInfoDel(info);
  }
}

void MirroringResourceMgrSm::handleConfiguredFilteredTxMirrorInfo(const Pelto::String& session) {
  const auto handle = [&](const MirrorSessionAndSrcInfo& info) {
    if (info.session == session) {
      handleFilteredTxMirrorInfo(info);
    }
  };
  if (filteredTxMirroringToGre()) {
    std::ranges::for_each(std::set(localFilteredTxMirrorInfo_), handle);
    return;
  }
  std::ranges::for_each(in_.mirrorAclConfig->filteredTxMirrorInfo.keys(), handle);
}

bool MirroringResourceMgrSm::localFilteredTxMirrorInfoDel(const MirrorSessionAndSrcInfo& info) {
  if (localFilteredTxMirrorInfo_.erase(info) == 0) {
    return false;
  }
  handleFilteredTxMirrorInfo(info);
  return true;
}

void MirroringResourceMgrSm::localFilteredTxMirrorInfoDelAll() {
  while (!localFilteredTxMirrorInfo_.empty()) {
    localFilteredTxMirrorInfoDel(*localFilteredTxMirrorInfo_.begin());
  }
}

void MirroringResourceMgrSm::doRemoveLocalFilteredTxMirrorInfo(const Pelto::String& session) {
  TRACE(8, "MirroringResourceMgrSm::doRemoveLocalFilteredTxMirrorInfo session: {}", session);
  removeLocalFilteredTxMirrorInfo(session, IntfId());
}

void MirroringResourceMgrSm::removeLocalFilteredTxMirrorInfo(const Pelto::String& session, IntfId intf,
                                                             bool keepListed) {
  bool removed = false;
  for (const MirrorSessionAndSrcInfo& info : std::set(localFilteredTxMirrorInfo_)) {
    // Only the sources that the egress ACL hooks added.
    if (info.session == session && info.aclKey.direction != 0 && (!intf || info.intf == intf) &&
        !(keepListed && getAclKey(session, info.intf) == info.aclKey)) {
      TRACE(8, "Removing Egress PMF mirror profile ID for {}", info.intf);
      removed = localFilteredTxMirrorInfoDel(info) || removed;
    }
  }
  if (!removed) {
    return;
  }
  for (const MirrorSessionAndSrcInfo& info : std::set(localFilteredTxMirrorInfo_)) {
    if (localFilteredTxMirrorInfoHas(info)) {
      TRACE(8, "Reevaluating session {}", info.session);
      handleFilteredTxMirrorInfo(info);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
