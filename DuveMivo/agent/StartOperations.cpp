#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/ChipGates.h"
#include "DuveMivo/agent/DuveMivoActiveSm.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/ScsdHelperSm.h"
#include "platform/duve/SnoopProfileAllocator.h"
#include "platform/duve/StatusQueries.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {
namespace {

/// The rank of TAP aggregation among those that choose a slot's TCAM profile.
constexpr U32 tapAggTcamProfilePriority = 20;

/// The revisions that mirroring and sampling are given: those of Jericho3 if it is present, else those of Jericho2.
Pelto::Ptr<FapRevMajorList> newestFamilysRevMajors(const Status& status) {
  return supportedFapRevMajors(status, isFapTypeSupported(status, fapTypeJericho3) ? fapTypeJericho3 : fapTypeJericho2);
}

}  // namespace

// A component is given those made before it, and most begin their work as they are made: the order matters.
void DuveMivoAgentSm::startOperations() {
  TRACE(0, "{}", __PRETTY_FUNCTION__);
  duveMivoOperationsStarted_ = true;
  const ChipGates gates = ChipGates::of(*in_.duveSystemStatus);

  startCommonData();
  mounts_->tcamProfileInputDir->priorityIs(tapAggTcamProfilePriority);
  if (gates.tapStreams) {
    startForwardingInformation();
  }
  startActivityDecision();
  startMirroringTimestamping();
  if (gates.commandRing) {
    startCommandRing();
    startTcamServices();
  }
  if (gates.jericho2OrJericho3) {
    newestFamilysRevMajors_ = newestFamilysRevMajors(*in_.duveSystemStatus);
    const Pelto::Ptr<const FapRevMajorList> fapRevMajors = newestFamilysRevMajors_;
    startTxMirroring();
    startHwShadow();
    startMirroringResourceMgr(fapRevMajors);
    startSflow(fapRevMajors);
    startClb(fapRevMajors);
    startFilteredSampling(fapRevMajors);
    // The ingress machine registers with the "sflow" show helper, then egress sFlow starts.
    startEgressSflow(fapRevMajors);
    startSflowAccel();
    startPinfoLlr();
    startMirroring();
    startEgressPortProfiles();
    startTapQueryHelper();
    startMvGreEsem();
    startMirrorOnDrop();
  }
  startMulticast();
  if (gates.jericho2OrJericho3) {
    startNexthopGroups();
  }
  startTapTunnelMirror();
  if (gates.tapStreams) {
    startGenericTapMachines();
    startTapStreamMachines();
  }
  if (gates.jericho2) {
    startTapResourceManager();
  }
  startTapTimestamping();
  if (mounts_->tapAggMounts.tapAggHwStatus->greTerminationSupported() && gates.commandRing) {
    startGreTunnelTermination();
  }
  if (gates.tapAggSm) {
    startTapAggSm();
  }
  startTapShowHelper();
  startMirroringMcast();
  if (gates.postcard) {
    startPostcard();
  }
  startRecovery();
}

// The last FAP of the newest family may leave, or a FAP of a newer one come: the components then manage the FAPs that a
// start would give them, and take the change from the port map that follows.
void DuveMivoAgentSm::followNewestFamily() {
  if (!newestFamilysRevMajors_) {
    return;
  }
  const auto now = newestFamilysRevMajors(*in_.duveSystemStatus);
  if (now->fapRevMajor() != newestFamilysRevMajors_->fapRevMajor()) {
    TRACE(0, "The managed FAP revisions follow the newest family present");
    newestFamilysRevMajors_->fapRevMajor.assign(now->fapRevMajor());
  }
}

void DuveMivoAgentSm::startCommonData() {
  const auto commonData = scsdIs("DuveMivoCommonSmData", in_.duveSystemStatus, mounts_->hwCapabilities);
  commonData->statusIs(mounts_->mivoStatus);
  commonData->snoopProfileAllocIs(std::make_shared<SnoopProfileAllocator>());
  commonData->tunnelStatusIs(mounts_->tapAggMounts.tapAggTunnelStatus);
  scsdHelperIs(in_.duveSystemStatus, mounts_->duveLagStatus, commonData);
}

void DuveMivoAgentSm::startActivityDecision() {
  const MirrorOnDropMounts& mirrorOnDrop = mounts_->mirrorOnDropMounts;
  duveMivoActiveSmIs(DuveMivoActiveSm::Inputs{
      .agentRunnability = mounts_->agentRunnability,
      .duveMivoStatus = mounts_->mivoStatus,
      .mirroringConfig = mounts_->mirroringMounts.mirroringConfig,
      .mirroringHwConfig = mounts_->mirroringMounts.mirroringHwConfig,
      .sflowHwConfig = mounts_->sflowMounts.sflowHwConfig,
      .sftHwConfig = mounts_->sflowMounts.sftHwConfig,
      .schanAccelStatus = mounts_->schanAccelStatus,
      .sflowAccelStatus = mounts_->sflowMounts.sflowAccelStatus,
      .postcardLauncherPath = mounts_->postcardMounts.postcardLauncherPath,
      .tapAggIvrelPmapGroupConfig = pmapGroupConfig(TapAgg::ivrelGroupConfigName),
      .mirrorOnDropConfig = mirrorOnDrop.mirrorOnDropConfig,
      .mirrorOnDropHwConfig = mirrorOnDrop.mirrorOnDropHwConfig,
      .mirrorOnDropHwAgentStatus = mirrorOnDrop.mirrorOnDropHwAgentStatus,
      .timerWheel = in_.timerWheel,
  });
}

Pelto::Ptr<const TapAgg::PmapGroupConfig> DuveMivoAgentSm::pmapGroupConfig(const Pelto::String& groupName) const {
  return mounts_->tapAggMounts.tapAggPmapGroupConfigDir->entity<TapAgg::PmapGroupConfig>(groupName);
}

}  // namespace Hardware::Duve::Mivo
