/*
 * Brings the agent's components up in one fixed sequence. startOperations reads the chip gates and
 * calls one start method after another; each builds its component from mounted state, from the
 * inputs in in_ and from components that earlier steps left in the agent, fetched through
 * accessors such as scsd(). The common data therefore comes first and recovery last. A step whose
 * gate is closed is skipped, and its component is then not made there.
 */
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

}  // namespace

// A component is given those made before it, and most begin their work as they are made: the order matters.
void DuveMivoAgentSm::startOperations() {
  TRACE(0, "{}", __PRETTY_FUNCTION__);
  // Set before the first component exists, so the flag tells that starting has begun, not that it
  // has finished.
  duveMivoOperationsStarted_ = true;
  const ChipGates& gates = gates_;

  startCommonData();
  // Set before startTapStreamMachines and startTapAggSm hand this same directory to their
  // machines.
  mounts_->tcamProfileInputDir->priorityIs(tapAggTcamProfilePriority);
  if (gates.tapStreams) {
    startForwardingInformation();
  }
  // The first decision on activity counts what stands published, as after a restart.
  startActivityDecision();
  // Follows the activity decision because that counts published state; withdrawing first could
  // take away what it is to count.
  withdrawUnownedState();
  startMirroringTimestamping();
  if (gates.commandRing) {
    startCommandRing();
    startTcamServices();
  }
  if (gates.jericho2OrJericho3) {
    // Built once for the managed family and shared by the five calls below that take it;
    // startPostcard and startTapResourceManager build their own lists with other arguments.
    const Pelto::Ptr<const FapRevMajorList> fapRevMajors =
        supportedFapRevMajors(*in_.duveSystemStatus, gates.managedFamily);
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
    // Has to precede startNexthopGroups and the TAP stream machines, which are handed
    // tapAggDuvoHelper().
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
  // Stands before startTapAggSm, whose helper takes the termination machine as an input. Support
  // is read once, here.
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

void DuveMivoAgentSm::startCommonData() {
  // The data is filled before scsdHelperIs receives it, and the one snoop profile allocator made
  // here is shared through it.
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
