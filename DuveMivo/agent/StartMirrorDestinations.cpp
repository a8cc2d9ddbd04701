/*
 * Creates the machines for mirror-on-drop and for the multicast groups of mirror sessions, handing
 * each its mounts and shared components. The two methods do not use each other's results, but
 * startMirrorOnDrop takes the ring helper, which must exist by then.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/EgressPortProfileTypes.h"
#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringMcastSm.h"
#include "platform/framework/Trace.h"

// The wiring of the groups and recycle ports of mirror sessions, and of mirror-on-drop.

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startMirrorOnDrop() {
  const MirrorOnDropMounts& mirrorOnDrop = mounts_->mirrorOnDropMounts;
  // The mirror-on-drop records are delivered on every system, but tmMapping is a gated mount, left
  // unfilled without a Jericho2 or Jericho3 FAP.
  mirrorOnDropResourceMgrSmIs(MirrorOnDropResourceMgrSm::Inputs{
      .duveStatus = in_.duveSystemStatus,
      .tmMapping = mounts_->mirroringMounts.tmMapping,
      .mirrorOnDropConfig = mirrorOnDrop.mirrorOnDropConfig,
      .mirrorOnDropHwConfig = mirrorOnDrop.mirrorOnDropHwConfig,
      .mirrorOnDropHwAgentStatus = mirrorOnDrop.mirrorOnDropHwAgentStatus,
      .cmdRingHelper = mivoCmdRingHelper(),
      .attachedCoprocessor = in_.attachedCoprocessor,
  });
}

void DuveMivoAgentSm::startMirroringMcast() {
  // The recirculation client is requested under the name that startMirroring uses too, so both
  // machines refer to the same client entry.
  mirroringMcastSmIs(MirroringMcastSm::Inputs{
      .mcastSm = mcastSm(),
      .smcd = scsd(),
      .mirroringHwConfig = mounts_->mirroringMounts.mirroringHwConfig,
      .recircPortRequest = mounts_->recircPortClientRequestDir->clientIs(recircPortMirrorRequestName),
      .recircPortClientGrantDir = mounts_->recircPortClientGrantDir,
      .mivoPinfoLlrTrap = mounts_->mirroringMounts.mivoPinfoLlrTrap,
      .mivoPinfoLlrActionFwd = mounts_->sflowMounts.mivoPinfoLlrActionFwd,
      .fwdCodePortProfileList = fwdCodePortProfileList(),
  });
}

}  // namespace Hardware::Duve::Mivo
