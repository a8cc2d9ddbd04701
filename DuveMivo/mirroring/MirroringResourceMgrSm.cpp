#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"

#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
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
  if (in_.attachedCoprocessor) {
    watch(in_.attachedCoprocessor->fapmask, &MirroringResourceMgrSm::handleCoprocessor);
  }
  if (in_.mirroringStatus) {
    using Reactors = Qel::ReactorPerEntry<Pelto::String, Mirroring::SessionStatus>;
    const auto watchStatus = [this](Qel::Reactor& reactor, const Reactors::Entry& status) {
      reactor.watch(status->multiDestActive,
                    [this, name = status->name()] { handleHeaderRemovalMultiDestSession(name); });
    };
    sessionStatus_ = std::make_shared<Reactors>(*this);
    sessionStatus_->track(in_.mirroringStatus->sessionStatus,
                          {.create =
                               [watchStatus](const Pelto::String&, const Reactors::Entry& status) {
                                 auto reactor = std::make_shared<Qel::Reactor>();
                                 watchStatus(*reactor, status);
                                 return reactor;
                               },
                           .repoint =
                               [this, watchStatus](Qel::Reactor& reactor, const Reactors::Entry& status) {
                                 reactor.unwatchAll();
                                 watchStatus(reactor, status);
                                 handleHeaderRemovalMultiDestSession(status->name());
                               }});
  }
  if (in_.txMirrorInfo) {
    // The session's GRE copy follows its TX sources; its information comes before the first of them.
    watch(in_.txMirrorInfo->txMirrorSessionInfo, &MirroringResourceMgrSm::txGreSessionUpdate);
    using Reactors = Qel::ReactorPerEntry<Pelto::String, TxMirrorSessionInfo>;
    const auto watchInfo = [this](Qel::Reactor& reactor, const Reactors::Entry& info) {
      reactor.watch(info->txSrcIntf, [this, name = info->name()] { txGreSessionUpdate(name); });
    };
    txMirrorSessionInfo_ = std::make_shared<Reactors>(*this);
    txMirrorSessionInfo_->track(in_.txMirrorInfo->txMirrorSessionInfo,
                                {.create =
                                     [watchInfo](const Pelto::String&, const Reactors::Entry& info) {
                                       auto reactor = std::make_shared<Qel::Reactor>();
                                       watchInfo(*reactor, info);
                                       return reactor;
                                     },
                                 .repoint =
                                     [watchInfo](Qel::Reactor& reactor, const Reactors::Entry& info) {
                                       reactor.unwatchAll();
                                       watchInfo(reactor, info);
                                     }});
  }
}

// The steps that the egress-PMF profiles need at start come with egress-ACL and congestion mirroring.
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
  in_.duveMivoStatus->greTsMirrorSessionDelAll();
  in_.duveMivoStatus->headerRemovalSessionDelAll();
  initialized_ = true;
}

bool MirroringResourceMgrSm::fapHasCoprocessor(FapId fap) const {
  TRACE(9, "MirroringResourceMgrSm::fapHasCoprocessor {}", fap);
  return in_.attachedCoprocessor && in_.attachedCoprocessor->fapmask().has(fap.value());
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
