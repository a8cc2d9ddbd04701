/*
 * Gives the blocks of the parity table their handlers and turns a parity fault into a rewrite of
 * the agent's tables. The factory packs the owners into one RecoveryTargets; the constructor then
 * fills the interrupt data with handlers and last makes the chip layer's machine on that data.
 * Later a call of download() with a FAP name ends in rewrite(). The machine and its handlers share
 * one constant set of targets, which lives as long as either holds it.
 */
#include "DuveMivo/recovery/DuveMivoParitySm.h"

#include "DuveMivo/registers/DuveMivoMetaInfo.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuveMivoParity");

namespace Hardware::Duve::Mivo {

using namespace ::Duve::Interrupts;

Pelto::Ptr<DuveMivoParitySm> duveMivoParitySmFactory(
    Pelto::Ptr<const Status> duveSystemStatus, Pelto::Ptr<const DuveInterruptStatus> duveInterruptStatus,
    Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
    Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm,
    Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm, Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
    Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm, Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm,
    Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm) {
  auto sm = std::make_shared<DuveMivoParitySm>(recoveryTargets(
      std::move(duveSystemStatus), std::move(duveInterruptStatus), std::move(fapPortData),
      std::move(mirroringResourceMgrSm), std::move(sflowResourceMgrSm), std::move(mirrorOnDropResourceMgrSm),
      std::move(clbResourceMgrSm), std::move(sflowAccelRunnabilitySm), std::move(postcardClientSm),
      std::move(tcamDbManagerSm), std::move(mvGreEsemMgrSm)));
  sm->hasNotificationActiveIs(true);
  return sm;
}

DuveMivoParitySm::DuveMivoParitySm(RecoveryTargets targets)
    : Qel::Reactor("DuveMivoParitySm"), targets_(std::make_shared<const RecoveryTargets>(std::move(targets))) {
  initialize();
}

void DuveMivoParitySm::initialize() {
  TRACE(8, "DuveMivoParitySm::initialize");
  ZTRACE(8, "DuveMivoParitySm::initialize");
  const auto data = interruptDataIs(Pelto::String());
  Pelto::Ptr<DuveMivoBlockParityHandler> handler;
  for (const ParityBlock& block : parityBlocks()) {
    // Only the handler of the row before is looked at, so blocks that share one must stand next to
    // each other in parityBlocks(). Its 11 rows make 9 handlers: itpp0 and itpp1 share one, as do
    // mdbEoem0 and mdbEoem1. A shared handler keeps the rewrite of its first row.
    if (!handler || handler->className() != std::string_view(block.handlerClass)) {
      handler = std::make_shared<DuveMivoBlockParityHandler>(block, targets_);
    }
    data->parityHandlerIs(block.block, handler);
  }
  data->verifyParityCoverage(DuveMivoMetaInfo::blocksForParityHandling);
  fapHandlerSmIs(targets_->duveInterruptStatus, data, interruptQuietPeriod);
}

void DuveMivoBlockParityHandler::download(const Pelto::String& fapName) {
  if (!rewrite_) {
    return;
  }
  const Pelto::String speaker = Qel::format("{}::download", className_);
  BOTH_TRACE(8, "{}: {}", speaker, fapName);
  FapId fapId;
  // The sniff, ESEM and EOEM rewrites write every FAP, so they go on with a null id even when the
  // name is not mapped. The others build their mask or port filter from the id and must stop
  // without one.
  if (onOneFap(*rewrite_)) {
    fapId = targets_->duveStatus->fapId(fapName);
    if (!fapId.valid()) {
      BOTH_TRACE(9, "{}: {} not mapped, skipping interrupt", speaker, fapName);
      return;
    }
  }
  rewrite(*rewrite_, *targets_,
          RewriteRequest{.machine = RecoveryMachine::parity,
                         .trace = traceHandle(),
                         .speaker = speaker,
                         .fapName = fapName,
                         .fapId = fapId});
}

}  // namespace Hardware::Duve::Mivo
