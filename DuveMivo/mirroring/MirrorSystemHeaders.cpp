#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "platform/duve/CoprocessorFaps.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

// The system headers of a session's copies: the incoming ones unchanged, a timestamp header for a session into a GRE
// tunnel with timestamping on, or the removal of a number of bytes for a session with one target.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

namespace {

constexpr U8 timestampHeaderSize = 33;
constexpr U8 timestampTshOffset = 16;
constexpr U8 headerRemovalHeaderSize = 39;
constexpr AseHeaderInfo headerRemovalAse = 7;
constexpr U8 pphTypeWithTimestamp = 3;

bool hasOwnRecycleFtmh(const Status& status, FapId fap) {
  const auto revision = status.fapRevision.get(fap);
  return revision && (revision->revMajor() == 8 || revision->revMajor() == 9);
}

}  // namespace

MirrorProfileSet MirroringResourceMgrSm::recycleAppendFtmhProfiles() const {
  MirrorProfileSet profiles;
  if (greTsEnabled()) {
    return profiles;
  }
  for (const auto& [profile, name] : txGreSession_) {
    if (const auto info = in_.txMirrorInfo->txMirrorSessionInfo(name)) {
      profiles.profileIdIs(SnifProfile(info->txProfileId()));
    }
  }
  return profiles;
}

MirrorProfileSet MirroringResourceMgrSm::recycleAppendFtmhProfiles(FapId fap) const {
  return hasOwnRecycleFtmh(*in_.duveStatus, fap) ? MirrorProfileSet() : recycleAppendFtmhProfiles();
}

void MirroringResourceMgrSm::updateSessionSystemHeaders(const Pelto::String& name) {
  const auto session = in_.mirroringHwConfig->session(name);
  QEL_ASSERT_AS(session, "session", "no mirroring session " << name << " found");
  const bool timestamp = session->greTimestamp() && session->greTunnelKey() != Mirroring::GreTunnelKey();
  const Mirroring::HeaderRemovalSize removal = session->headerRemovalSize();
  const auto status = in_.mirroringStatus ? in_.mirroringStatus->sessionStatus(name) : nullptr;
  const bool multiDest = status && status->multiDestActive();
  const bool headerRemoval = removesHeaders(removal) && !multiDest;
  TRACE(8,
        "MirroringResourceMgrSm::updateSessionSystemHeaders mirrorProfile:{} tsEnabled:{} headerRemovalSize: {} "
        "multiDestActive: {}",
        session->id() + 1, timestamp, removal, multiDest);
  const SnifProfile profile(session->id() + 1);
  if (const auto stored = mirrorActions_->actionCmd.get(profile)) {
    ActionCmdMirrorInfo action = *stored;
    const bool changed = timestamp || headerRemoval;
    action.removeSystemHeaders = changed;
    action.sniffAppendMode = changed;
    action.keepIncomingSystemHeaders = !changed;
    action.headerSize = timestamp ? timestampHeaderSize : headerRemoval ? headerRemovalHeaderSize : 0;
    action.tshStampEnable = changed;
    action.tshHdrOffset = timestamp ? timestampTshOffset : 0;
    action.aseHeaderInfo = !timestamp && headerRemoval ? headerRemovalAse : 0;
    action.ftmhBaseInfo.asePresent = !timestamp && headerRemoval;
    action.ftmhBaseInfo.flowIdPresent = changed;
    action.ftmhBaseInfo.pphType = changed ? pphTypeWithTimestamp : 0;
    action.pphBaseInfo.inLifProfile = !timestamp && headerRemoval ? 1 : 0;
    action.pphBaseInfo.parsingStartOffset = !timestamp && headerRemoval ? static_cast<U8>(removal) : 0;
    action.pphBaseInfo.parsingStartType = timestamp ? 3 : 0;
    mirrorActions_->actionCmdIs(profile, action);
  }
  timestamp ? in_.duveMivoStatus->greTsMirrorSessionIs(profile)
            : (void)in_.duveMivoStatus->greTsMirrorSessionDel(profile);
  headerRemoval ? in_.duveMivoStatus->headerRemovalSessionIs(profile)
                : (void)in_.duveMivoStatus->headerRemovalSessionDel(profile);
  handleTxGreSession(profile);
}

// Only a session in the chips follows its targets here: one that holds no action yet is no header-removal session, and
// its creation decides its system headers as a start does.
void MirroringResourceMgrSm::handleHeaderRemovalMultiDestSession(const Pelto::String& name) {
  const auto session = in_.mirroringHwConfig->session(name);
  if (!session || !removesHeaders(session->headerRemovalSize())) {
    return;
  }
  const auto profile = sessionProfile(session->id(), "handleHeaderRemovalMultiDestSession");
  if (profile && mirrorActions_->actionCmd.get(*profile)) {
    updateSessionSystemHeaders(name);
  }
}

// Only the TX GRE sessions' copies depend on the setting: without one, neither the TX profile map nor the TX mirror
// actions change.
void MirroringResourceMgrSm::handleGreTimestampingEnabled() {
  TRACE(8, "MirroringResourceMgrSm::handleGreTimestampingEnabled {}", greTsEnabled());
  if (txGreSession_.empty()) {
    return;
  }
  forEachCoprocessorFap(*in_.duveStatus, in_.attachedCoprocessor.get(), [&](FapId fap) {
    enqueueAlone(in_.cmdRingHelper->writeCmdRingConfig(),
                 txMirrorActionWriteCmdFactory(SchanAccel::Fapmask::of(fap.value()), in_.duveStatus,
                                               recycleAppendFtmhProfiles(fap)));
  });
  writeTxMirrorProfileMappingOnAllFaps();
}

void MirroringResourceMgrSm::disableMirrorSystemHeader(U8 profile) {
  TRACE(8, "MirroringResourceMgrSm::disableMirrorSystemHeader globalId:{}", profile);
  ActionCmdMirrorInfo action;
  action.mirrorProfile = SnifProfile(profile);
  writeActionCmd(action);
}

}  // namespace Hardware::Duve::Mivo
