/*
 * Turns reports of chip interrupts into rewrites of the agent's tables. The constructor makes the
 * interrupt data, watches its report times, enables the ids of the recovery table in it and then
 * gives it to the chip layer's machine. A changed report time leads to handleInterrupt(), which
 * checks the report, the FAP and the id in turn, and calls rewrite() only when all three hold.
 */
#include "DuveMivo/recovery/InterruptSm.h"

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("InterruptSm");

namespace Hardware::Duve::Mivo {

using namespace ::Duve::Interrupts;

Pelto::Ptr<InterruptSm> InterruptSm::InterruptSmIs(
    Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<const DuveInterruptStatus> duveInterruptStatus,
    Pelto::Ptr<const FapPortData> fapPortData, Pelto::Ptr<MirroringResourceMgrSm> mirroringResourceMgrSm,
    Pelto::Ptr<SflowResourceMgrSm> sflowResourceMgrSm, Pelto::Ptr<DuvePostcardPolicyClientSm> postcardClientSm,
    Pelto::Ptr<SflowAccelRunnabilitySm> sflowAccelRunnabilitySm,
    Pelto::Ptr<MirrorOnDropResourceMgrSm> mirrorOnDropResourceMgrSm, Pelto::Ptr<ClbResourceMgrSm> clbResourceMgrSm,
    Pelto::Ptr<const MivoTcamDbManagerSm> tcamDbManagerSm, Pelto::Ptr<TapAggMvGreEsemMgrSm> mvGreEsemMgrSm) {
  // recoveryTargets() takes the owners in another order than this factory: mirror-on-drop and CLB
  // come before accelerated sFlow and the postcard client there.
  auto sm = std::make_shared<InterruptSm>(recoveryTargets(
      std::move(duveStatus), std::move(duveInterruptStatus), std::move(fapPortData), std::move(mirroringResourceMgrSm),
      std::move(sflowResourceMgrSm), std::move(mirrorOnDropResourceMgrSm), std::move(clbResourceMgrSm),
      std::move(sflowAccelRunnabilitySm), std::move(postcardClientSm), std::move(tcamDbManagerSm),
      std::move(mvGreEsemMgrSm)));
  sm->hasNotificationActiveIs(true);
  return sm;
}

InterruptSm::InterruptSm(RecoveryTargets targets) : Qel::Reactor("InterruptSm"), targets_(std::move(targets)) {
  handleInitialized();
}

void InterruptSm::handleInitialized() {
  TRACE(8, "InterruptSm::handleInitialized");
  const auto data = interruptDataIs(Pelto::String());
  // These ids and the lookup in handleInterrupt() come from the same table, so an id enabled here
  // has a rewrite; 81691, for one, leads to esemTables.
  for (const DuveInterruptId id : recoveryInterruptIds()) {
    data->interruptIs(id, true);
  }
  fapHandlerSmIs(targets_.duveInterruptStatus, data, interruptQuietPeriod);
}

Pelto::Ptr<AgentInterruptData> InterruptSm::interruptDataIs(const Pelto::String& name) {
  const Pelto::Ptr<AgentInterruptData> held = interruptData();
  const Pelto::Ptr<AgentInterruptData> data = interruptData.is(name);
  // The same object back means that its watch already stands. For a new one the old watch must go
  // first, as handleInterrupt() looks reports up in the data now held, not in the data they came
  // from.
  if (data != held) {
    unwatchAll();
    watch(data->interruptLastReportedTime, &InterruptSm::handleInterrupt);
  }
  return data;
}

Pelto::Ptr<AgentInterruptData> InterruptSm::interruptDataDel() {
  // The watch ends before the slot gives up the data, because handleInterrupt() reads through the
  // slot without a null check.
  unwatchAll();
  return interruptData.del();
}

void InterruptSm::handleInterrupt(const DuveInterruptData& interrupt) {
  TRACE(8, "InterruptSm::handleInterrupt");
  BOTH_TRACE(0, "InterruptSm::handleInterrupt: Handling interrupt: {} on fap: {}", interrupt.id, interrupt.fapName);
  const std::optional<Qel::Seconds> reported = interruptData()->interruptLastReportedTime.get(interrupt);
  // A missing entry and a time of 0 both count as no report, so setting a time back to 0 rewrites
  // nothing.
  if (!reported || *reported == 0.0) {
    TRACE(0, "InterruptSm::handleInterrupt: fapInterruptData not reported");
    return;
  }
  // Unlike the parity handlers, this asks for a mapped FAP before any rewrite, even one that
  // writes every FAP.
  const FapId fapId = targets_.duveStatus->fapId(interrupt.fapName);
  if (!fapId.valid()) {
    BOTH_TRACE(0, "InterruptSm::handleInterrupt: Fap {} not mapped. skipping interrupt {}", interrupt.fapName,
               interrupt.id);
    return;
  }
  const std::optional<Rewrite> found = rewriteOfInterrupt(interrupt.id);
  if (!found) {
    TRACE(0, "InterruptSm::handleInterrupt: Error: Handling unexpected interrupt. intrId: {}", interrupt.id);
    return;
  }
  rewrite(*found, targets_,
          RewriteRequest{.machine = RecoveryMachine::interrupt,
                         .trace = traceHandle(),
                         .speaker = "InterruptSm::handleInterrupt",
                         .fapName = interrupt.fapName,
                         .fapId = fapId});
}

}  // namespace Hardware::Duve::Mivo
