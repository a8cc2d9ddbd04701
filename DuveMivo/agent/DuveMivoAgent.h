#pragma once

#include "platform/framework/Slot.h"
#include "platform/statedb/CAgent.h"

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
/// consistent copy of the Duve status, and then builds the agent state machine and the platform objects that feed it.
/// After that it only holds them.
class DuveMivoAgent : public AgentBase::CAgent {
  QEL_TYPE(DuveMivoAgent, AgentBase::CAgent);

  explicit DuveMivoAgent(Pelto::String name);
  ~DuveMivoAgent() override;

  void doCleanup();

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

  void openBinaryTrace() const;
  void startCoprocessorStatus(const AgentMounts& mounts);
  void startPortMap(const AgentMounts& mounts);

  Pelto::Ptr<Status> consistentDuveStatus_;
};

}  // namespace Hardware::Duve::Mivo
