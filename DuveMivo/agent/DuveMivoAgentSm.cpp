#include "DuveMivo/agent/DuveMivoAgentSm.h"

#include "DuveMivo/agent/AgentCommands.h"
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "platform/duve/Veldra.h"
#include "platform/entities/Redundancy.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

QEL_DEFINE_TYPE(DuveMivoAgentSm);

DuveMivoAgentSm::DuveMivoAgentSm(Pelto::String agentName, Inputs inputs, Pelto::Ptr<const AgentMounts> mounts)
    : Reactor(std::move(agentName)),
      in_(std::move(inputs)),
      mounts_(std::move(mounts)),
      gates_(ChipGates::of(*in_.duveSystemStatus)) {
  // Before any component: they hear no more of a change that calls for others.
  watch(in_.duveSystemStatus->fapRevMajor, &DuveMivoAgentSm::handleFamiliesTaken);
  watch(in_.duveSystemStatus->oldestFapInSystem, &DuveMivoAgentSm::handleFamiliesTaken);
  watch(in_.redStatus->mode, &DuveMivoAgentSm::handleRedundancyStatus);
  watch(in_.redStatus->protocol, &DuveMivoAgentSm::handleRedundancyStatus);
  watch(mounts_->mivoStatus->doCleanup, &DuveMivoAgentSm::doCleanup);
  watch(mounts_->mivoStatus->active, &DuveMivoAgentSm::handleActive);
  // Once for each watched attribute of the redundancy status; neither call can start anything yet.
  handleRedundancyStatus();
  handleRedundancyStatus();
  handleInitialize();
}

void DuveMivoAgentSm::handleInitialize() {
  TRACE(0, "{}", __PRETTY_FUNCTION__);
  in_.cmdRequestDirSm->agentCommandCallbackIs(std::make_shared<TapAggShowCommandCB>("", "tapagg", this));
  in_.cmdRequestDirSm->agentCommandCallbackIs(
      std::make_shared<DuveMivoCommandCB>("", "DuveMivo::", in_.duveSystemStatus, this));
  QEL_ASSERT_AS(!initialize_, "!initialize()");
  initialize_ = true;
  fwdCodePortProfileListIs();
  sflowAccelLagToSubIntfsMapIs();
  handleRedundancyStatus();
}

void DuveMivoAgentSm::handleRedundancyStatus() {
  const Redundancy::RedundancyStatus& redundancy = *in_.redStatus;
  TRACE(0, "{} protocol: {},  mode: {}", __PRETTY_FUNCTION__, redundancy.protocol(), redundancy.mode());
  if (!initialize_) {
    TRACE(0, " DuveMivo agent is not initialized yet. Skip.");
    return;
  }
  if (redundancy.mode() != Redundancy::Mode::active) {
    TRACE(0, "   waiting to become active...");
    return;
  }
  TRACE(0, "   active {}", redundancy.protocol() == Redundancy::Protocol::sso ? "in sso" : "and non-sso");

  for (const char* client :
       {recircPortTapAggRequestName, recircPortMirrorRequestName, recircPortEgressSflowRequestName}) {
    mounts_->recircPortClientRequestDir->clientIs(client);
  }
  if (!duveMivoOperationsStarted_) {
    TRACE(5, "Initialize SharedVeldraInfo");
    sharedVeldraInfoIs(in_.veldra, mounts_->veldraSharedAuditRequest, in_.duveSystemStatus);
    startOperations();
    // The port-map machine takes nothing in before operations run. It takes the port map in now, from the event loop,
    // as its first update does after a start on the active role, and each FAP and port reaches the components.
    in_.takeInPortMap();
  }
}

void DuveMivoAgentSm::doCleanup() {
  TRACE(0, "{}", __PRETTY_FUNCTION__);
  cleanedUp_ = true;
  cleanUpComponents();

  if (in_.redStatus->mode() == Redundancy::Mode::active) {
    noxTapAggHelperDel();
    const auto& componentStatus = mounts_->tapAggMounts.componentStatus;
    componentStatus->componentGroupIdDelAll();
    componentStatus->actionSetGroupIdDelAll();
  }
  if (veldraChunk()) {
    in_.veldra->freeChunk(in_.veldra->name());
    veldraChunkDel();
  }
}

// The mounts and the components were chosen by the families present, and some components read their choice as they
// run: a FAP of another family, or the last of one leaving, calls for another start, as a restart would make it. The
// machine passes on no more of the change. A family that comes is seen before the copy takes any of it, so that no
// component writes for a FAP that the start after them programs anew; one that goes is seen as the copy drops it,
// after the components have given up what they held on its ports.
void DuveMivoAgentSm::handleFamiliesTaken() { handleFamilies(*in_.duveSystemStatus); }

void DuveMivoAgentSm::handleFamilies(const Status& coming) {
  if (!restartRequested_ && ChipGates::of(coming) != gates_) {
    TRACE(0, "The chip families present call for another start of operations");
    restartRequested_ = true;
    in_.restartOperations();
  }
}

// An idle agent cleans up every two seconds, so whatever is configured later needs back what the cleanup removed.
void DuveMivoAgentSm::handleActive() {
  if (mounts_->mivoStatus->active() && std::exchange(cleanedUp_, false)) {
    resumeComponents();
  }
}

}  // namespace Hardware::Duve::Mivo
