#pragma once

#include "DuveMivo/recovery/Rewrites.h"
#include "platform/duve/Interrupts.h"
#include "platform/framework/Slot.h"

namespace Hardware::Duve::Mivo {

/// Registers the interrupts of the memories that hold the agent's tables, and for each report of one of them on a FAP
/// that the Duve status knows has the owners of those tables write them again. Each report is handled on its own, at
/// once; nothing is queued or retried. The agent has it, or the parity machine, never both.
class InterruptSm : public Qel::Reactor {
 public:
  /// What the chip layer is told to wait between reports of one interrupt.
  static constexpr Qel::Seconds interruptQuietPeriod = 300.0;

  static Pelto::Ptr<InterruptSm> InterruptSmIs(
      Pelto::Ptr<const Status> duveStatus,
      Pelto::Ptr<const ::Duve::Interrupts::DuveInterruptStatus> duveInterruptStatus,
      Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
      Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm,
      Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
      Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm, Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm,
      Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm, Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm);

  explicit InterruptSm(RecoveryTargets targets);

  const RecoveryTargets& targets() const { return targets_; }
  void handleInterrupt(const ::Duve::Interrupts::DuveInterruptData& interrupt);

  /// Keeps the interrupt data while it has that name; under another name a new one takes its place, and the machine
  /// hears its reports instead.
  Pelto::Ptr<::Duve::Interrupts::AgentInterruptData> interruptDataIs(const Pelto::String& name);
  /// Hands the interrupt data back, no longer heard.
  Pelto::Ptr<::Duve::Interrupts::AgentInterruptData> interruptDataDel();

  QEL_REFLECT(interruptData)
  Qel::Slot<::Duve::Interrupts::AgentInterruptData> interruptData{this};
  QEL_SLOT(::Duve::Interrupts::DuveHandlerSm, fapHandlerSm);

 private:
  void handleInitialized();

  const RecoveryTargets targets_;
};

}  // namespace Hardware::Duve::Mivo
