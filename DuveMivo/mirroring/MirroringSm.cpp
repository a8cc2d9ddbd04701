#include "DuveMivo/mirroring/MirroringSm.h"

#include "DuveMivo/chip/ExemEmTableWriter.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringSmHelper.h"
#include "platform/duve/TapAggFapmask.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/entities/DuveLag.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/TapAgg.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoMirroringSm");

namespace Hardware::Duve::Mivo {

using Vorin::IntfId;

MirroringSm::MirroringSm(Nox::MirroringSm::Inputs inputs, ChipInputs chipInputs)
    : Nox::MirroringSm(std::move(inputs)),
      chip_(std::move(chipInputs)),
      smcd_(std::dynamic_pointer_cast<const DuveMivoCommonData>(this->inputs().commonData)) {
  if (chip_.duveStatus) {
    watch(chip_.duveStatus->tcamKeyVersion, &MirroringSm::handlePmfProfileChange);
  }
  if (chip_.tapAggCliConfig) {
    watch(chip_.tapAggCliConfig->mode, &MirroringSm::handlePmfProfileChange);
  }
  if (chip_.internalLagClientStatus) {
    // A session into a tunnel mirrors to the tunnel's internal LAG: a start creates it only while that LAG is valid.
    watchEntries(
        chip_.internalLagClientStatus->lag, [this](IntfId tunnel) { revaluateTunnel(tunnel); },
        &InternalLagClient::valid, &InternalLagClient::lagId);
  }
  if (smcd_) {
    watch(smcd_->status, [this] { mivoStatusIs(smcd_->status()); });
    mivoStatusIs(smcd_->status());
  }
  initMirrorSessions();
  initializedIs(true);
  // The sessions are programmed; what the chips hold beyond them was left by an earlier agent. Without a session yet,
  // the first one that comes is programmed before the rest is reset.
  chipHelper().mirroringResourceMgrSm()->resetUncoveredPorts();
  watch(this->inputs().mirroringConfig->session,
        [this](const Pelto::String&) { chipHelper().mirroringResourceMgrSm()->resetUncoveredPorts(); });
}

MirroringSm::~MirroringSm() = default;

MirroringSmHelper& MirroringSm::chipHelper() const { return static_cast<MirroringSmHelper&>(*platformHelper()); }

void MirroringSm::initMirrorSessions() {
  TRACE(8, "MirroringSm::initMirrorSessions {}", maxSessions());
  for (U32 id = 0; id < maxSessions(); ++id) {
    inputs().commonData->freeMirrorSessionEnq(static_cast<U8>(id));
  }
}

void MirroringSm::mivoStatusIs(const Pelto::Ptr<const MivoStatus>& status) {
  if (status == mivoStatus_) {
    return;
  }
  mivoStatus_ = status;
  mivoStatusWatcher_.reset();
  watcherEntries_.reset();
  if (!status) {
    return;
  }
  auto watcher = std::make_shared<Qel::Reactor>();
  watcher->follow(*this);
  // A group that goes is reported once more, so that the trap no longer forwards to it.
  watcherEntries_ = Qel::trackAttribute(
      *watcher, status->mirrorMultiDestinationMap, &MirrorMultiDestination::destination,
      [this](S32 id) { handleMcastDestination(id); }, true);
  watcher->watch(status->mirrorRecircPortMap, [this](const Pelto::String& name) { handleRecircPort(name); });
  mivoStatusWatcher_ = watcher;
  // A restart finds the groups published already, and no change of theirs comes: the trap forwards to them as the run
  // had it, where the start's own download of the trap knows of no group.
  for (const auto& [id, entry] : status->mirrorMultiDestinationMap) {
    if (entry->destination().destination() != DestinationId::destNone) {
      handleMcastDestination(id);
    }
  }
}

void MirroringSm::handleMcastDestination(int sessionId) {
  TRACE(8, "MirroringSm::handleMcastDestination {}", sessionId);
  chipHelper().mirroringResourceMgrSm()->handleMcastDestination(sessionId);
}

void MirroringSm::handleRecircPort(const Pelto::String& session) {
  const QelMirroringSession* record = mirroringSession(session);
  if (!record || !record->createdInHw) {
    TRACE(8, "MirroringSm::handleRecircPort mirroing session {}hasn't been created in hardware. Skip.", session);
    return;
  }
  if (mivoStatus_ && mivoStatus_->mirrorRecircPortMapHas(session)) {
    return chipHelper().handleRecircPort(session);
  }
  TRACE(8, "MirroringSm::handleRecircPort session: {} is no longer using recircPort as destination.", session);
  if (record->targetIntf.empty()) {
    return;
  }
  // Targets count as the configuration names them, as the resource manager counts them when it sends a session's
  // copies to its recirculation port: a session whose other targets are away still waits for its next port.
  const bool severalTargets = record->configuredTargets > 1;
  IntfId target = record->destIntf;
  if (!severalTargets) {
    target = record->targetIntf.front();
    if (Vorin::PortChannelIntfId::isPortChannelIntfId(target)) {
      const auto members = inputs().commonData->lagToPort(target);
      if (!members || members->port.empty()) {
        TRACE(8, "MirroringSm::handleRecircPort {} has no member to mirror to", target);
        return;
      }
      target = *members->port.begin();
    }
  } else {
    // A session that keeps several targets waits for its next port as it waited for its first: created towards the
    // null system port, as a start writes it, rather than dropped, which nothing but a lost grant would leave.
    TRACE(8, "MirroringSm::handleRecircPort no recircPort for session: {}", session);
  }
  const int globalId = record->globalId;
  const int mirrorGroup = record->mirrorGroup;
  const bool flag = record->flag;
  const Nox::NoxPortList ports = record->dstPortList;
  bool created = false;
  const auto create = [&] { created = platformHelper()->createMirror(session, globalId, mirrorGroup, target, flag); };
  // The new destination replaces the whole action, which the generic machine does not know of.
  if (globalId < MirroringResourceMgrSm::lastSessionProfile) {
    chipHelper().mirroringResourceMgrSm()->keepSampling(SnifProfile(globalId + 1), create);
  } else {
    create();
  }
  if (!created && severalTargets) {
    // Nothing may keep sending to the port that went.
    platformHelper()->removeMirror(session, globalId, mirrorGroup, ports);
  }
}

void MirroringSm::handleCpuQueue(const Pelto::String& session) {
  const QelMirroringSession* record = mirroringSession(session);
  chipHelper().handleCpuQueue(session, record ? record->globalId : 0);
}

void MirroringSm::handlePortMapVersion() {
  TRACE(8, "MirroringSm::handlePortMapVersion");
  revaluate(IntfId());
}

// The chips have fewer profiles than the generic machine has ids, so this is the same refusal as the helper's.
void MirroringSm::handleSessionBeyondLimit(const Pelto::String& session) {
  TRACE(8, "MirroringSm::handleSessionBeyondLimit {}", session);
  chipHelper().sessionLimitExceeded(session);
}

void MirroringSm::handleCongestionMonitor(const Pelto::String& session) {
  TRACE(8, "MirroringSm::handleCongestionMonitor {}", session);
  chipHelper().handleCongestionMonitor(session);
}

void MirroringSm::handlePmfProfileChange() {
  TRACE(8, "MirroringSm::handlePmfProfileChange profile: {}", chip_.duveStatus->tcamKeyVersion());
  doHandlePmfProfileChangeForCongestionMonitor();
}

void MirroringSm::doHandlePmfProfileChangeForCongestionMonitor() {
  const SchanAccel::Fapmask faps =
      SchanAccel::Fapmask::allFaps() - getTapAggFapmask(*chip_.duveStatus, *chip_.tapAggCliConfig);
  const bool found = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfoForFapmask(
                         VazaVivo::dbMirrorOnCongestion, faps) != nullptr;
  TRACE(8, "MirroringSm::doHandlePmfProfileChangeForCongestionMonitor database {} found: {}",
        VazaVivo::dbMirrorOnCongestion, found);
  for (const Pelto::String& name : inputs().mirroringConfig->session.keys()) {
    const auto session = inputs().mirroringConfig->session(name);
    if (!session || !session->congestionMonitor()) {
      continue;
    }
    chip_.exemEmTableWriter->programExemCongestionEntry(name, false);
    if (found) {
      chipHelper().handleCongestionMonitor(name);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
