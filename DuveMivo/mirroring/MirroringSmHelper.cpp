/*
 * Stands between the generic mirroring machine, which numbers sessions by global id from 0, and
 * the resource manager, which programs them by profile. A call arrives with the machine's full
 * list of arguments, is usually traced, and goes on with just those the manager takes; the mirror
 * group, for one, ends in the traces. Where the manager answers with a boolean, that answer goes
 * back to the machine unchanged. The session limit is checked when a mirror is created, and the
 * other hooks pass their profile on unchecked.
 */
#include "DuveMivo/mirroring/MirroringSmHelper.h"

#include "DuveMivo/common/Messages.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/duve/FapPortData.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"
#include "platform/nox/NoxCommonSmData.h"

// The same facility name as the machine's own source file, so the traces of both come out under
// one name and can be read as one sequence.
QEL_TRACE_FACILITY("DuveMivoMirroringSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

namespace {

// Takes two arguments, in this order: the session's name and the number of the last session
// profile.
const Qel::LogHandle sessionLimit = MIRRORING_SESSION_LIMIT_EXCEEDED;

/// The profile of a global id.
int profileOf(int globalId) { return globalId + 1; }

}  // namespace

QEL_DEFINE_TYPE(MirroringSmHelper);

// The resource manager and the port data are kept as they are given and used later without a null
// check, so both must exist before the helper is made.
MirroringSmHelper::MirroringSmHelper(Pelto::Ptr<const Status> duveStatus,
                                     Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
                                     Pelto::Ptr<const FapPortData> fapPortData)
    : QelBase("DuveMivoMirroringSmHelper"),
      duveStatus_(std::move(duveStatus)),
      mirroringResourceMgrSm_(std::move(mirroringResourceMgrSm)),
      fapPortData_(std::move(fapPortData)) {
  handleInitialized();
}

MirroringSmHelper::~MirroringSmHelper() = default;

// Works once per helper: the constructor makes the call, and a second one from outside would trip
// the assertion.
void MirroringSmHelper::handleInitialized() {
  QEL_ASSERT(!initialized());
  TRACE(8, "MirroringSmHelper::handleInitialized()");
  initializedIs(true);
}

// The machine calls this while the session has an entry in the recirculation port map. Once the
// entry is gone it goes through `createMirror` or `removeMirror` instead, so this path need not
// deal with a lost port.
void MirroringSmHelper::handleRecircPort(const Pelto::String& session) {
  mirroringResourceMgrSm_->handleRecircPort(session);
}

void MirroringSmHelper::handleCpuQueue(const Pelto::String& session, int globalId) {
  mirroringResourceMgrSm_->doHandleCpuQueue(session, globalId);
}

// After a change of TCAM profile or TAP mode the machine clears the session's congestion entry
// before it calls this, so the manager must be able to set the entry up again from the session's
// name alone.
void MirroringSmHelper::handleCongestionMonitor(const Pelto::String& session) {
  mirroringResourceMgrSm_->doHandleCongestionMonitor(session);
}

// The ACL's name and priority are traced and its configuration is ignored: what reaches the
// manager is the session, the profile, the source and the direction. Ingress and egress filters
// share one manager call and differ by that direction.
bool MirroringSmHelper::addHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, IntfId srcIntf,
                                    const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>&,
                                    U8 aclPriority) {
  TRACE(8, "MirroringSmHelper::addHwSrcAcl session:{} globalId:{} mirrorGroup:{} srcIntf:{} acl:{} priority:{}",
        session, profileOf(globalId), mirrorGroup, srcIntf, aclName, aclPriority);
  return mirroringResourceMgrSm_->doAddHwSrcAcl(session, profileOf(globalId), srcIntf, Mirroring::Direction::rx);
}

bool MirroringSmHelper::addHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup, IntfId srcIntf,
                                          const Pelto::String& aclName, const Pelto::Ptr<const Acl::AclConfig>&,
                                          U8 aclPriority) {
  TRACE(8, "MirroringSmHelper::addHwSrcEgressAcl session:{} globalId:{} mirrorGroup:{} srcIntf:{} acl:{} priority:{}",
        session, profileOf(globalId), mirrorGroup, srcIntf, aclName, aclPriority);
  // The short circuit answers true when the feature is off, so the machine takes the egress filter
  // as accepted although the manager was never asked. Answering false would report a failure for
  // something that was skipped on purpose.
  return !MirroringResourceMgrSm::filteredTxMirroringToGre() ||
         mirroringResourceMgrSm_->doAddHwSrcAcl(session, profileOf(globalId), srcIntf, Mirroring::Direction::tx);
}

void MirroringSmHelper::removeHwSrcAcl(const Pelto::String& session, int globalId, int mirrorGroup, IntfId srcIntf,
                                       const Pelto::String& aclName, U8 aclType) {
  TRACE(8, "MirroringSmHelper::removeHwSrcAcl session:{} globalId:{} mirrorGroup:{} srcIntf:{} acl:{} type:{}", session,
        profileOf(globalId), mirrorGroup, srcIntf, aclName, aclType);
  mirroringResourceMgrSm_->doRemoveHwSrcAcl(session, profileOf(globalId), srcIntf, Mirroring::Direction::rx);
}

void MirroringSmHelper::removeHwSrcEgressAcl(const Pelto::String& session, int globalId, int mirrorGroup,
                                             IntfId srcIntf, const Pelto::String& aclName, U8 aclType) {
  TRACE(8, "MirroringSmHelper::removeHwSrcEgressAcl session:{} globalId:{} mirrorGroup:{} srcIntf:{} acl:{} type:{}",
        session, profileOf(globalId), mirrorGroup, srcIntf, aclName, aclType);
  // The same condition as on adding, so that a filter which was never handed to the manager is not
  // removed from it either.
  if (MirroringResourceMgrSm::filteredTxMirroringToGre()) {
    mirroringResourceMgrSm_->doRemoveHwSrcAcl(session, profileOf(globalId), srcIntf, Mirroring::Direction::tx);
  }
}

bool MirroringSmHelper::withinLimit(const Pelto::String& session, int globalId) const {
  // Profiles start at 1, so the last profile's number is also the count of sessions that fit. With
  // fifteen profiles, global id 14 gives profile 15 and passes; global id 15 gives 16 and is
  // refused.
  if (profileOf(globalId) <= MirroringResourceMgrSm::lastSessionProfile) {
    return true;
  }
  sessionLimitExceeded(session);
  return false;
}

// Also called by the machine for a session that got no global id within its own range, so both
// kinds of refusal give the operator the same message with the same limit.
void MirroringSmHelper::sessionLimitExceeded(const Pelto::String& session) const {
  Qel::log(sessionLimit, session, MirroringResourceMgrSm::lastSessionProfile);
}

bool MirroringSmHelper::isValidIntf(const Pelto::Ptr<const Nox::NoxCommonSmData>& commonData, IntfId intf,
                                    bool flag) const {
  // One match is enough, and the cheap tests come first. A set flag accepts the interface without
  // any lookup, and a port channel passes by the form of its id, whether or not it has members.
  // The last test catches ports that the common data does not know: a port map equal to the
  // default one means that the port data has no mapping for the interface.
  return flag || commonData->intf(intf) || Vorin::PortChannelIntfId::isPortChannelIntfId(intf) ||
         commonData->cpuIntf(intf) || fapPortData_->intfToPortMap(intf) != PortMap();
}

bool MirroringSmHelper::createMirror(const Pelto::String& session, int globalId, int mirrorGroup, IntfId destIntf,
                                     bool) {
  TRACE(8, "MirroringSmHelper::createMirror session:{} globalId:{} mirrorGroup:{} destIntf:{}", session,
        profileOf(globalId), mirrorGroup, destIntf);
  // The limit comes first, so a refused session never reaches the manager and leaves nothing to
  // undo. `noTunnelId` marks the destination as a plain interface; GRE sessions go through
  // `createGreTunnelMirror`. The machine also calls this for an existing session, to replace its
  // destination when its recirculation port goes.
  return withinLimit(session, globalId) &&
         mirroringResourceMgrSm_->doCreateMirror(session, profileOf(globalId), destIntf, Nox::noTunnelId);
}

bool MirroringSmHelper::removeMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                     const Nox::NoxPortList& dstPortList) {
  TRACE(8, "MirroringSmHelper::removeMirror session:{} globalId:{} mirrorGroup:{}", session, profileOf(globalId),
        mirrorGroup);
  return mirroringResourceMgrSm_->doRemoveMirror(session, profileOf(globalId), dstPortList);
}

bool MirroringSmHelper::createGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                              IntfId dstIntf, Nox::NoxTunnelId tunnelId,
                                              const Nox::GreTunnelNextHopInfoColl& nhColl,
                                              const Mirroring::GreTunnelKey&, bool isInternal) {
  TRACE(8,
        "MirroringSmHelper::createGreTunnelMirror session:{} globalId:{} mirrorGroup:{} dstIntf:{} tunnelid:{} "
        "nextHops:{} isInternal:{}",
        session, profileOf(globalId), mirrorGroup, dstIntf, tunnelId, nhColl.size(), isInternal);
  // Of the tunnel, the manager gets the destination interface and the tunnel id. The next hops are
  // merely counted in the trace, and the tunnel key is not used.
  return withinLimit(session, globalId) &&
         mirroringResourceMgrSm_->doCreateGreTunnelMirror(session, profileOf(globalId), dstIntf, tunnelId);
}

bool MirroringSmHelper::updateGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                              IntfId dstIntf, Nox::NoxTunnelId tunnelId,
                                              const Nox::GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&,
                                              bool) {
  TRACE(8, "MirroringSmHelper::updateGreTunnelMirror session:{} globalId:{} mirrorGroup:{} dstIntf:{}", session,
        profileOf(globalId), mirrorGroup, dstIntf);
  // An update is the same manager call as a creation, made again with the current destination and
  // tunnel id. The limit is not checked again here, so an update never logs the limit message.
  const bool done = mirroringResourceMgrSm_->doCreateGreTunnelMirror(session, profileOf(globalId), dstIntf, tunnelId);
  // A failure is traced at level 0, not at the 8 of the other traces, and is still returned for
  // the caller to act on.
  if (!done) {
    TRACE(0, "MirroringSmHelper::updateGreTunnelMirror failed to program new hardware entry for destIntf:{}", dstIntf);
  }
  return done;
}

bool MirroringSmHelper::removeGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                              IntfId destIntf) {
  TRACE(8, "MirroringSmHelper::removeGreTunnelMirror session:{} globalId:{} mirrorGroup:{} destIntf:{}", session,
        profileOf(globalId), mirrorGroup, destIntf);
  return mirroringResourceMgrSm_->doRemoveGreTunnelMirror(session, profileOf(globalId), destIntf);
}

// Answers true so that the machine carries on as if the member had been added; the manager is not
// told of single members.
bool MirroringSmHelper::addIntfToLagGreNextHop(IntfId greIntf, IntfId lagIntf, IntfId memberIntf) {
  TRACE(8, "MirroringSmHelper::addIntfToLagGreNextHop greIntf:{} lagIntf:{} memberIntf:{}", greIntf, lagIntf,
        memberIntf);
  return true;
}

bool MirroringSmHelper::removeIntfFromLagGreNextHop(IntfId greIntf, IntfId lagIntf, IntfId memberIntf) {
  TRACE(8, "MirroringSmHelper::removeIntfFromLagGreNextHop greIntf:{} lagIntf:{} memberIntf:{}", greIntf, lagIntf,
        memberIntf);
  return true;
}

bool MirroringSmHelper::addSourceToHardware(const Pelto::String& session, int globalId, int mirrorGroup, IntfId srcIntf,
                                            Mirroring::Direction direction) {
  TRACE(8, "MirroringSmHelper::addSourceToHardware session:{} globalId:{} mirrorGroup:{} srcIntf:{} direction:{}",
        session, profileOf(globalId), mirrorGroup, srcIntf, static_cast<U32>(direction));
  return mirroringResourceMgrSm_->doAddSourceToHardware(session, profileOf(globalId), srcIntf, direction);
}

// Removes the one source in the one direction named, whatever `all` says: that argument is just
// traced.
void MirroringSmHelper::removeSourceFromHardware(const Pelto::String& session, int globalId, int mirrorGroup,
                                                 IntfId srcIntf, Mirroring::Direction direction, bool all) {
  TRACE(8, "MirroringSmHelper::removeSourceFromHardware session:{} globalId:{} mirrorGroup:{} srcIntf:{} all:{}",
        session, profileOf(globalId), mirrorGroup, srcIntf, all);
  mirroringResourceMgrSm_->doRemoveSourceFromHardware(session, profileOf(globalId), srcIntf, direction);
}

void MirroringSmHelper::setMirrorTruncation(const Pelto::String& session, int globalId, int mirrorGroup, bool truncate,
                                            Mirroring::TruncationSize truncationSize) {
  TRACE(8, "MirroringSmHelper::setMirrorTruncation session:{} globalId:{} mirrorGroup:{} truncate:{} size:{}", session,
        profileOf(globalId), mirrorGroup, truncate, truncationSize);
  // Whether to truncate is passed on, but the size is not, so a change of size alone makes the
  // same manager call as before. The cast is lossless for a created session, whose profile is at
  // most 15.
  mirroringResourceMgrSm_->setMirrorTruncation(static_cast<U8>(profileOf(globalId)), truncate);
}

void MirroringSmHelper::setMirrorHeaderRemoval(const Pelto::String& session, int globalId, int mirrorGroup,
                                               Mirroring::HeaderRemovalSize headerRemovalSize) {
  TRACE(8, "MirroringSmHelper::setMirrorHeaderRemoval session:{} globalId:{} mirrorGroup:{} size:{}", session,
        profileOf(globalId), mirrorGroup, headerRemovalSize);
  // The new size is not handed over: the manager gets the session's name and redoes its system
  // headers. A change of GRE timestamping ends in the same call.
  mirroringResourceMgrSm_->updateSessionSystemHeaders(session);
}

void MirroringSmHelper::setRxSampleRate(const Pelto::String& session, U32 rxSampleRate, int globalId) {
  TRACE(8, "MirroringSmHelper::setRxSampleRate session:{} rate:{} globalId:{}", session, rxSampleRate,
        profileOf(globalId));
  // `everyPacket` is a marker, not a rate, so it is turned into 1, meaning one packet in one. Any
  // other value goes through as it is: 1000 stays 1000.
  const U32 rate = rxSampleRate == Mirroring::Session::everyPacket ? 1 : rxSampleRate;
  mirroringResourceMgrSm_->doSetRxSampleRate(session, rate, profileOf(globalId));
}

// The session must not be null, as its name is read at once, and it must carry a tunnel key that
// differs from the default one, which stands for no GRE tunnel.
void MirroringSmHelper::setGreTimestampingEnabled(const Pelto::Ptr<const Mirroring::Session>& session, int globalId) {
  TRACE(8, "MirroringSmHelper::setGreTimestampingEnabled session:{} globalId:{}", session->name(), profileOf(globalId));
  QEL_ASSERT_AS(session->greTunnelKey() != Mirroring::GreTunnelKey(),
                "greTunnelKey != Mirroring::GreTunnelKey() && \"not a GRE tunnel\"");
  mirroringResourceMgrSm_->updateSessionSystemHeaders(session->name());
}

bool MirroringSmHelper::addTargetToHardware(const Pelto::String& session, int globalId, int mirrorGroup, IntfId intf,
                                            bool isInternal) {
  // The target hooks trace the global id itself, while the source hooks trace the profile: a
  // session with global id 3 appears here as 3 and in `addSourceToHardware` as 4.
  TRACE(8, "MirroringSmHelper::addTargetToHardware session:{} globalId:{} mirrorGroup:{} intf:{} isInternal:{}",
        session, globalId, mirrorGroup, intf, isInternal);
  return true;
}

void MirroringSmHelper::removeTargetFromHardware(const Pelto::String& session, int globalId, int mirrorGroup,
                                                 IntfId intf, bool isInternal) {
  TRACE(8, "MirroringSmHelper::removeTargetFromHardware session:{} globalId:{} mirrorGroup:{} intf:{} isInternal:{}",
        session, globalId, mirrorGroup, intf, isInternal);
}

// Compares nothing with the hardware and has no result to return, so a caller learns nothing from
// it about the state of the tunnel.
void MirroringSmHelper::verifyGreTunnelMirror(const Pelto::String& session, int globalId, int mirrorGroup,
                                              IntfId dstIntf, Nox::NoxTunnelId tunnelId,
                                              const Nox::GreTunnelNextHopInfoColl&, const Mirroring::GreTunnelKey&,
                                              bool) {
  TRACE(8, "MirroringSmHelper::verifyGreTunnelMirror session:{} globalId:{} mirrorGroup:{} dstIntf:{} tunnelid:{}",
        session, profileOf(globalId), mirrorGroup, dstIntf, tunnelId);
}

void MirroringSmHelper::hwInit() { TRACE(8, "MirroringSmHelper::hwInit"); }

bool MirroringSmHelper::freeMirrorSources(const Pelto::Ptr<const Mirroring::Config>&,
                                          const Pelto::Ptr<const Mirroring::Session>& session, Mirroring::Direction) {
  // A null session is accepted and traced with an empty name.
  TRACE(8, "MirroringSmHelper::freeMirrorSources session:{}", session ? session->name() : Pelto::String());
  // False in every case: no sources are freed here, whatever the session or direction.
  return false;
}

}  // namespace Hardware::Duve::Mivo
