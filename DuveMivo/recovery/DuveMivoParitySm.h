#pragma once

#include "DuveMivo/recovery/Rewrites.h"
#include "platform/duve/Interrupts.h"
#include "platform/framework/Slot.h"

namespace Hardware::Duve::Mivo {

/// The parity handler of one block, or of a pair of blocks that hold the same tables: on a parity error there it has
/// their owners write them again. A handler of a block that holds nothing of the agent's does nothing.
class DuveMivoBlockParityHandler : public ::Duve::Interrupts::ParityHandler {
 public:
  DuveMivoBlockParityHandler(const ParityBlock& block, Pelto::Ptr<const RecoveryTargets> targets)
      : className_(block.handlerClass), rewrite_(block.rewrite), targets_(std::move(targets)) {}

  const char* className() const { return className_; }
  void download(const Pelto::String& fapName) override;

 private:
  const char* className_;
  std::optional<Rewrite> rewrite_;
  Pelto::Ptr<const RecoveryTargets> targets_;
};

/// Gives each block that holds the agent's tables a parity handler, and the chip layer the FAP interrupt status to
/// find parity errors in. It hears nothing itself: the chip layer calls the handlers. The agent has it, or the
/// interrupt machine, never both.
class DuveMivoParitySm : public Qel::Reactor {
 public:
  /// What the chip layer is told to wait between reports of one fault.
  static constexpr Qel::Seconds interruptQuietPeriod = 300.0;

  explicit DuveMivoParitySm(RecoveryTargets targets);

  const RecoveryTargets& targets() const { return *targets_; }

  QEL_SLOT(::Duve::Interrupts::AgentInterruptData, interruptData);
  QEL_SLOT(::Duve::Interrupts::DuveHandlerSm, fapHandlerSm);

 private:
  void initialize();

  const Pelto::Ptr<const RecoveryTargets> targets_;
};

Pelto::Ptr<DuveMivoParitySm> duveMivoParitySmFactory(
    Pelto::Ptr<const Status> duveSystemStatus,
    Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> duveInterruptStatus,
    Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
    Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm,
    Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm, Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
    Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm, Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm,
    Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm);

}  // namespace Hardware::Duve::Mivo
