#pragma once

#include "platform/framework/Slot.h"
#include "platform/framework/Task.h"
#include "platform/statedb/CAgent.h"
#include "platform/statedb/Operations.h"

// clang-format off
namespace Ruk { struct TimerWheel; }
namespace SchanAccel { struct CoprocessorStatus; }
namespace VazaVivo { class CoprocessorTcamDbStatusSm; }
namespace Veldra { class VeldraManager; }
// clang-format on

namespace Hardware::Duve {
class ConsistentDuveStatusSm;
class DuveStatusWaitSm;
struct FapPortData;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

struct AgentMounts;
class DuveMivoAgentSm;
class DuveMivoPortMapHelper;
class DuveMivoPortMapSm;

/// The root object of the plug-in, which the agent's process creates by name. It mounts the state database, waits for a
/// consistent copy of the Duve status, and then builds the agent state machine and the platform objects that feed it:
/// its operations. After that it only holds them, and builds them again when the agent state machine finds that the
/// chip families present call for another start: it takes them down as a kill would, and starts them as a restart
/// does, with the mounts and the consistent copy that it keeps.
class DuveMivoAgent : public AgentBase::CAgent {
  QEL_TYPE(DuveMivoAgent, AgentBase::CAgent);

  explicit DuveMivoAgent(Pelto::String name);
  ~DuveMivoAgent() override;

  void doCleanup();

 private:
  /// What the slots below, from `timerWheel` on, hold, and all that they make. Declared first, it goes last.
  std::unique_ptr<AgentBase::Operations> operations_;

 public:
  QEL_SLOT(Veldra::VeldraManager, veldra);
  QEL_SLOT(ConsistentDuveStatusSm, consistentDuveStatusSm);
  QEL_SLOT(DuveStatusWaitSm, duveStatusWaitSm);
  QEL_SLOT(Ruk::TimerWheel, timerWheel);
  QEL_SLOT(SchanAccel::CoprocessorStatus, attachedCoprocessor);
  QEL_SLOT(SchanAccel::CoprocessorStatus, coprocessorStatus);
  QEL_SLOT(VazaVivo::CoprocessorTcamDbStatusSm, copTcamDbStatusSm);
  QEL_SLOT(FapPortData, fapPortData);
  QEL_SLOT(DuveMivoPortMapHelper, portMapHelper);
  QEL_SLOT(DuveMivoPortMapSm, portMapSm);
  /// No slot, so that reflection sees the components in it.
  QEL_ATTR(Pelto::Ptr<DuveMivoAgentSm>, agentSm);

 private:
  void doInit() override;
  void doMountsComplete(Vantry::MountStatus mountStatus, const Pelto::Ptr<Vantry::EntityManager>&) override;
  void doMountsCompletePhase2();
  void beginOperations();
  /// Called while the consistent copy changes: nothing of the operations hears of anything from now on.
  void restartOperationsLater();
  void restartOperations();
  void releaseOperations();

  void openBinaryTrace() const;
  void startCoprocessorStatus(const AgentMounts& mounts);
  void startPortMap(const AgentMounts& mounts);

  Pelto::Ptr<Status> consistentDuveStatus_;
  /// The process's, not the operations'.
  Ruk::Task operationsRestart_;
};

}  // namespace Hardware::Duve::Mivo
