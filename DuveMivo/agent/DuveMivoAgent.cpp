#include "DuveMivo/agent/DuveMivoAgent.h"

#include <cstdlib>

#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/agent/DuveMivoPortMap.h"
#include "DuveMivo/agent/MountTable.h"
#include "platform/duve/ConsistentDuveStatusSm.h"
#include "platform/duve/CoprocessorTcamDbStatusSm.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/Veldra.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {
namespace {

constexpr U32 traceKibPerLevel = 32;

constexpr U32 wheelTickMsecs = 10;
constexpr U32 wheelInitialMaxTicks = 30000;
constexpr bool wheelPreservesOrder = true;
constexpr U32 wheelBucketSize = 1024;

}  // namespace

QEL_DEFINE_TYPE(DuveMivoAgent);

DuveMivoAgent::DuveMivoAgent(Pelto::String name)
    : CAgent(std::move(name)), operationsRestart_("DuveMivoAgent", [this] { restartOperations(); }) {}

DuveMivoAgent::~DuveMivoAgent() {
  if (operations_) {
    releaseOperations();
  }
}

void DuveMivoAgent::doInit() {
  TRACE(0, "Creating agent {}", name());
  openBinaryTrace();

  const auto group = entityManager()->getMountGroup(*this);
  veldraIs("DuveMivo", cellId())->mountObjects(*group);
  requestMounts(*this, *group);
  localEntitiesCreatedIs(true);
  group->doClose();
}

// The agent starts whether or not the file can be opened.
void DuveMivoAgent::openBinaryTrace() const {
  Zephlog::SizeSpec sizes;
  sizes.fill(traceKibPerLevel);
  Zephlog::initialize(name() + (std::getenv("ZEPHLOGDIR") ? "" : "-%d") + ".qt", sizes);
}

void DuveMivoAgent::doMountsComplete(Vantry::MountStatus mountStatus,
                                     const Pelto::Ptr<Vantry::EntityManager>& entities) {
  TRACE(0, "Agent {}: doMountsComplete", name());
  QEL_ASSERT(mountStatus == Vantry::mountSuccess_);

  const auto duveStatus = entities->getEntity<const Status>(statusPath);
  consistentDuveStatus_ = std::make_shared<Status>("consistentDuveStatus");
  // Before the copy takes what came, the agent state machine sees whether the families present change with it: then
  // the operations go down before they hear of it, and write nothing that the start after them would throw away.
  consistentDuveStatusSmIs(duveStatus, consistentDuveStatus_, [this, coming = duveStatus.get()] {
    if (agentSm()) {
      agentSm()->handleFamilies(*coming);
    }
  });
  duveStatusWaitSmIs(consistentDuveStatus_, [this] { beginOperations(); });
}

void DuveMivoAgent::beginOperations() {
  operations_ = std::make_unique<AgentBase::Operations>();
  operations_->run([this] { doMountsCompletePhase2(); });
}

// The services drop what the operations queued at once, as at a kill: in the turn before the next start, the
// coprocessor would otherwise run what waits in the rings for a FAP whose id another chip took in the same change,
// laid out for the chip before, and the cancelled rings no longer take it back.
void DuveMivoAgent::restartOperationsLater() {
  operations_->kill();
  portMapHelper()->agentSmIs(nullptr);
  portMapSm()->agentSmIs(nullptr);
  operationsRestart_.scheduleTask();
}

// The state database, the shared tables, the chips and the peers hold what the operations left, as after a kill, and
// the new ones take it over as a restart's would.
void DuveMivoAgent::restartOperations() {
  TRACE(0, "Agent {}: starting its operations again", name());
  operations_->end({consistentDuveStatus_.get()}, [this] { releaseOperations(); });
  beginOperations();
}

// The command callbacks, and the port-map objects, hold the agent state machine.
void DuveMivoAgent::releaseOperations() {
  cmdRequestDirSm()->agentCommandCallbackDelAll();
  agentSmIs(nullptr);
  portMapSmDel();
  portMapHelperDel();
  fapPortDataDel();
  copTcamDbStatusSmDel();
  coprocessorStatusDel();
  attachedCoprocessorDel();
  timerWheelDel();
}

void DuveMivoAgent::doMountsCompletePhase2() {
  TRACE(0, "Agent {}: doMountsCompletePhase2", name());
  veldra()->initialize(*entityManager());
  const Pelto::Ptr<const AgentMounts> mounts = fetchMounts(*this, consistentDuveStatus_);
  timerWheelIs(Qel::activityManager()->clock(), wheelTickMsecs, wheelInitialMaxTicks, wheelPreservesOrder,
               wheelBucketSize);
  startCoprocessorStatus(*mounts);
  startPortMap(*mounts);

  DuveMivoAgentSm::Inputs inputs{
      .redStatus = redundancyStatus(),
      .duveSystemStatus = consistentDuveStatus_,
      .timerWheel = timerWheel(),
      .cmdRequestDirSm = cmdRequestDirSm(),
      .coprocessorStatus = coprocessorStatus(),
      .attachedCoprocessor = attachedCoprocessor(),
      .fapPortData = fapPortData(),
      .veldra = veldra(),
      .entityManager = entityManager(),
      .restartOperations = [this] { restartOperationsLater(); },
      .takeInPortMap = [this] { portMapSm()->takeInLater(); },
  };
  agentSmIs(std::make_shared<DuveMivoAgentSm>(name(), std::move(inputs), mounts));
  portMapHelper()->agentSmIs(agentSm());
  portMapSm()->agentSmIs(agentSm());
}

void DuveMivoAgent::startCoprocessorStatus(const AgentMounts& mounts) {
  attachedCoprocessorIs("attachedCoprocessor");
  coprocessorStatusIs("coprocessorStatus");

  const auto tcamDbStatus = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface();
  tcamDbStatus->hwDuveStatusIs(consistentDuveStatus_);
  tcamDbStatus->pmfInfoIs(mounts.tcamMounts.pmfInfo);
  copTcamDbStatusSmIs(mounts.copStatusAttr, mounts.tcamCopStatus, coprocessorStatus(), consistentDuveStatus_,
                      mounts.tcamMounts.tcamDbStatusDirBySlice);
}

void DuveMivoAgent::startPortMap(const AgentMounts& mounts) {
  fapPortDataIs("");
  const auto changedFapPortData = std::make_shared<FapPortData>("changedFapPortData");
  portMapHelperIs(fapPortData(), changedFapPortData);
  portMapSmIs(consistentDuveStatus_, fapPortData(), changedFapPortData, portMapHelper(), coprocessorStatus(),
              mounts.mirroringMounts.tmMapping);
}

void DuveMivoAgent::doCleanup() { TRACE(0, "Agent {}: doCleanup", name()); }

}  // namespace Hardware::Duve::Mivo
