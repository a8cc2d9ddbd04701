#include "DuveMivo/agent/DuveMivoPortMap.h"

#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "platform/entities/DuveTm.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

DuveMivoPortMapHelper::DuveMivoPortMapHelper(Pelto::Ptr<FapPortData> fapPortData,
                                             Pelto::Ptr<FapPortData> changedFapPortData)
    : DuvePortMapHelper(std::move(fapPortData), std::move(changedFapPortData)),
      pendingChange_("DuveMivoPortMapHelper", [this] { doOnPortMapChange(true); }) {}

void DuveMivoPortMapHelper::doOnPortMapChange(bool flag) {
  TRACE(0, "{}{}", __PRETTY_FUNCTION__, flag);
  if (!agentSm()) {
    TRACE(0, "{} agent not initialized yet", __PRETTY_FUNCTION__);
    return;
  }
  // Each component reads the port map as it stands, so this run also hands on the changes that wait.
  pendingChange_.unscheduleTask();
  agentSm()->handlePortMapVersion();
}

void DuveMivoPortMapHelper::doOnFapChange(FapId fap) {
  TRACE(0, "virtual void Hardware::Duve::Mivo::DuveMivoPortMapHelper::doOnFapChange(Hardware::Duve::FapId) FapId: {}",
        fap);
  if (agentSm()) {
    agentSm()->handleFapChange(fap, fapPortData()->fapHas(fap));
  }
}

void DuveMivoPortMapHelper::doOnFapPortChange(FapId fap, Vorin::IntfId intfId) {
  TRACE(0,
        "virtual void Hardware::Duve::Mivo::DuveMivoPortMapHelper::doOnFapPortChange(Hardware::Duve::FapId, "
        "Vorin::IntfId) FapId: {} IntfId: {}",
        fap, intfId);
}

DuveMivoPortMapSm::DuveMivoPortMapSm(Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<FapPortData> fapPortData,
                                     Pelto::Ptr<FapPortData> changedFapPortData,
                                     Pelto::Ptr<DuveMivoPortMapHelper> duvePortMapHelper,
                                     Pelto::Ptr<const SchanAccel::CoprocessorStatus> copStatus,
                                     Pelto::Ptr<const DuveTm::TmMapping> tmMapping)
    : DuvePortMapCopSm(std::move(duveStatus), std::move(fapPortData), std::move(changedFapPortData), duvePortMapHelper,
                       copStatus),
      mivoPortMapHelper_(*duvePortMapHelper),
      tmMapping_(std::move(tmMapping)),
      takeIn_("DuveMivoPortMapSm", [this] { takeIn(); }) {
  if (tmMapping_) {
    watch(tmMapping_->portTmMap, &DuveMivoPortMapSm::handlePortTmMap);
  }
  // A FAP that a coprocessor comes to serve is taken in at once, with its ports where they are, as mirroring takes it
  // in: a port list that changes after it, also in the same list of patches, moves ports that the components have
  // written for, and the places that they leave are cleared.
  watch(copStatus->fapmask, &DuveMivoPortMapSm::takeIn);
}

// An agent on the standby role takes nothing in until its operations run: its components, which do not exist yet, would
// hear of no FAP and no port that came meanwhile, and would start on a port map that a start on the active role finds
// empty. The update then hands on every FAP and port, as a first update does.
void DuveMivoPortMapSm::handlePortMapUpdate() {
  TRACE(0, "DuveMivoPortMapSm::{}", __func__);
  if (!agentSm()) {
    TRACE(0, "DuveMivoPortMapSm::{} agent not initialized yet", __func__);
    return;
  }
  if (!agentSm()->operationsStarted()) {
    TRACE(0, "DuveMivoPortMapSm::{} operations not started yet", __func__);
    return;
  }
  DuvePortMapCopSm::handlePortMapUpdate();
  QEL_ASSERT(agentSm()->duveSystemStatus()->portMapValid());
  if (portMapVersionNumberHandled() == mivoPortMapVersionNumberHandled_) {
    TRACE(8, "DuveMivoPortMapSm::{} PortMapVersionNumberHandled not updated", __func__);
    return;
  }
  // A version counts as handled once a TAP aggregation helper has heard of it.
  if (agentSm()->tapAggHelper()) {
    mivoPortMapVersionNumberHandled_ = portMapVersionNumberHandled();
    agentSm()->handlePortMapUpdate();
  }
}

void DuveMivoPortMapSm::takeIn() {
  if (agentSm() && agentSm()->duveSystemStatus()->portMapValid()) {
    handlePortMapUpdate();
  }
}

// A FAP that comes or goes changes the mapping of each of its ports, all in one moment.
void DuveMivoPortMapSm::handlePortTmMap() { mivoPortMapHelper_.portMapChangeLater(); }

}  // namespace Hardware::Duve::Mivo
