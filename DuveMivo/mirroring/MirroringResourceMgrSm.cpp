#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"

#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/CoprocessorFaps.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"

// The frame of the resource manager: its inputs, what it watches, its start and its cleanup.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

QEL_DEFINE_TYPE(MirroringResourceMgrSm);

MirroringResourceMgrSm::MirroringResourceMgrSm(Inputs inputs) : in_(std::move(inputs)) {
  watchInputs();
  handleInitialized();
}

MirroringResourceMgrSm::~MirroringResourceMgrSm() = default;

void MirroringResourceMgrSm::watchInputs() {
  watch(in_.smcd->portToLag, &MirroringResourceMgrSm::handlePortToLag);
  watch(in_.mirroringHwConfig->portMirroringDisabled, &MirroringResourceMgrSm::handlePortMirroringDisabled);
  watch(in_.mirroringHwConfig->greTimestampingEnabled, &MirroringResourceMgrSm::handleGreTimestampingEnabled);
  watchEntries(in_.mirroringHwConfig->session, &MirroringResourceMgrSm::handleSessionIdOrTargets,
               &Mirroring::Session::id, &Mirroring::Session::targetIntf);
  if (in_.attachedCoprocessor) {
    watch(in_.attachedCoprocessor->fapmask, &MirroringResourceMgrSm::handleCoprocessor);
  }
  if (in_.mirrorAclConfig) {
    watch(in_.mirrorAclConfig->filteredTxMirrorInfo, &MirroringResourceMgrSm::handleGlobalFilteredTxMirrorInfo);
  }
  if (in_.mirroringStatus) {
    sessionStatus_ =
        Qel::trackAttribute(*this, in_.mirroringStatus->sessionStatus, &Mirroring::SessionStatus::multiDestActive,
                            [this](const Pelto::String& name) { handleHeaderRemovalMultiDestSession(name); });
  }
  if (in_.txMirrorInfo) {
    // The session's GRE copy follows its TX sources; its information comes before the first of them.
    watch(in_.txMirrorInfo->txMirrorSessionInfo, &MirroringResourceMgrSm::txGreSessionUpdate);
    txMirrorSessionInfo_ =
        Qel::trackAttribute(*this, in_.txMirrorInfo->txMirrorSessionInfo, &TxMirrorSessionInfo::txSrcIntf,
                            [this](const Pelto::String& name) { txGreSessionUpdate(name); });
  }
}

void MirroringResourceMgrSm::handleInitialized() {
  TRACE(8, "MirroringResourceMgrSm::handleInitialized");
  mirrorActionsIs("DuveMivoMirrorActions");
  mirrorSnifActionTable_ = std::make_shared<MirrorSnifActionHwTable>("MirrorSnifActionHwTable", appIdMirroring,
                                                                     in_.duveStatus, mirrorActions_);
  mirrorSnifSysHeaderInfoTable_ = std::make_shared<MirrorSnifSysHeaderInfoHwTable>(
      "MirrorSnifSysHeaderInfoTable", appIdMirroring, in_.duveStatus, mirrorActions_);
  trapTable_ = std::make_shared<DuveMivoTrapTable>("DuveMivoTrapIdHwTable", appIdMirroring, in_.duveStatus);
  downloadTrapIdTable(SchanAccel::Fapmask::allFaps());
  mirrorHwInit(SchanAccel::Fapmask::allFaps());
  doProgramActionCmds();
  // The sessions that held an egress PMF profile before a restart take it again, before anyone else takes a profile;
  // the ACLs' actions still carry it. With filtered TX mirroring to GRE on, only congestion sessions do so here.
  markStaleEpmfMirrorProfile();
  const bool earlierEpmfProfiles = !staleEpmfMirrorProfile_.empty();
  for (const MirrorSessionAndSrcInfo& info : in_.mirrorAclConfig->filteredTxMirrorInfo.keys()) {
    if (staleEpmfMirrorProfile_.contains(info.session)) {
      filteredTxMirroringToGre() ? localFilteredTxMirrorInfoIs(info) : handleFilteredTxMirrorInfo(info);
    }
  }
  for (const auto& [name, session] : in_.mirroringHwConfig->session) {
    if (session->congestionMonitor() && staleEpmfMirrorProfile_.contains(name)) {
      doHandleCongestionMonitor(name);
    }
  }
  sweepStaleEpmfMirrorProfile();
  programEpmfHardwareResourceAll();
  takeAwayLeftCongestionMirroring(earlierEpmfProfiles);
  in_.duveMivoStatus->greTsMirrorSessionDelAll();
  in_.duveMivoStatus->headerRemovalSessionDelAll();
  initialized_ = true;
}

bool MirroringResourceMgrSm::fapHasCoprocessor(FapId fap) const {
  TRACE(9, "MirroringResourceMgrSm::fapHasCoprocessor {}", fap);
  return coprocessorServes(in_.attachedCoprocessor.get(), fap);
}

bool MirroringResourceMgrSm::greTsEnabled() const {
  return in_.mirroringHwConfig && in_.mirroringHwConfig->greTimestampingEnabled();
}

void MirroringResourceMgrSm::doCleanup() {
  TRACE(8, "MirroringResourceMgrSm::doCleanup");
  setPortConfigForTxMirrorPorts(false);
  in_.duveMivoStatus->greTsMirrorSessionDelAll();
  in_.duveMivoStatus->headerRemovalSessionDelAll();
}

std::optional<SnifProfile> MirroringResourceMgrSm::sessionProfile(U32 globalId, const char* operation) const {
  if (globalId >= lastSessionProfile) {
    TRACE(0, "MirroringResourceMgrSm::{} global id {} belongs to no session", operation, globalId);
    return std::nullopt;
  }
  return SnifProfile(globalId + 1);
}

}  // namespace Hardware::Duve::Mivo
