/*
 * Builds mirroring from the bottom up: the TX resources, then the resource manager that uses them,
 * then the machines that act on sessions. Each step passes on what earlier ones stored, so
 * startTxMirroring, startMirroringResourceMgr and startMirroring run in that order, after the
 * command ring and the hardware shadow have been started. Only the last step depends on the
 * mirroring flag.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoCmdRingSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/mirroring/MirrorDestPortSm.h"
#include "DuveMivo/mirroring/MirrorGrePayloadTypeSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/MirroringSm.h"
#include "DuveMivo/mirroring/MirroringSmHelper.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "platform/framework/Trace.h"

// The wiring of mirroring: the TX mirroring resources, the resource manager, and the machines that the mirroring flag
// gates (the generic machine with its chip hooks, and the mirror destinations).

QEL_TRACE_FACILITY("DuveMivo");

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startTxMirroring() {
  // Two of these inputs come from the sFlow mounts, as the context map share and the sFlow
  // interface status are kept there.
  txMirroringResourceMgrIs(TxMirroringResourceMgr::Inputs{
      .smcd = scsd(),
      .mivoIreCtxtMapPtc = mounts_->sflowMounts.mivoIreCtxtMapPtc,
      .cmdRingHelper = mivoCmdRingHelper(),
      .fapPortData = in_.fapPortData,
      .mivoPinfoLlrActionSnp = mounts_->mirroringMounts.mivoPinfoLlrActionSnp,
      .sflowIntfStatus = mounts_->sflowMounts.sflowIntfStatus,
  });
}

void DuveMivoAgentSm::startMirroringResourceMgr(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors) {
  const MirroringMounts& mirroring = mounts_->mirroringMounts;
  // The TX manager and the table writer are read while the inputs are built, so both have to be
  // stored by now. The ring machine is dereferenced here and must exist. Gated mounts such as
  // tmMapping and mirrorAclConfig are unfilled without a Jericho2 or Jericho3 FAP.
  mirroringResourceMgrSm.store(std::make_shared<MirroringResourceMgrSm>(MirroringResourceMgrSm::Inputs{
      .duveStatus = in_.duveSystemStatus,
      .smcd = scsd(),
      .duveLagStatus = mounts_->duveLagStatus,
      .duveMivoStatus = mounts_->mivoStatus,
      .mirroringHwConfig = mirroring.mirroringHwConfig,
      .mirroringStatus = mirroring.mirroringStatus,
      .fapRevMajorList = fapRevMajors,
      .tmMapping = mirroring.tmMapping,
      .internalLagClientStatus = mirroring.internalLagClientStatus,
      .duveLagInternalLagConfig = mirroring.duveLagInternalLagConfig,
      .fapPortData = in_.fapPortData,
      .cmdRingHelper = mivoCmdRingHelper(),
      .txMirrorInfo = mivoCmdRingSm()->txMirrorInfo(),
      .epmfMirrorInfo = mivoCmdRingSm()->epmfMirrorInfo(),
      .txMirroringResourceMgr = txMirroringResourceMgr(),
      .mirrorAclConfig = mirroring.mirrorAclConfig,
      .mirrorEgressAclStatus = mirroring.mirrorEgressAclStatus,
      .attachedCoprocessor = in_.attachedCoprocessor,
      .exemEmTableWriter = exemEmTableWriter(),
  }));
}

void DuveMivoAgentSm::startMirroring() {
  // Returning here leaves the three machines below uncreated, while the resource manager, made in
  // its own step, remains. Code that uses these machines has to allow for their absence.
  if (!mounts_->sharedFwdPlaneStatus->mirroringEnabled()) {
    TRACE(0,
          "startOperations: the mirroring state machine is not instantiated while another switching application "
          "is running");
    return;
  }
  const MirroringMounts& mirroring = mounts_->mirroringMounts;
  // Takes the resource manager stored by startMirroringResourceMgr, and is how the generic machine
  // reaches the chip-specific side.
  auto helper = std::make_shared<MirroringSmHelper>(in_.duveSystemStatus, mirroringResourceMgrSm(), in_.fapPortData);
  // The inputs come in two groups, one for the generic Nox machine and one for the chip hooks. The
  // generic field mirroringConfig is given the hardware configuration, not the mount of
  // "mirroring/config", and no ACL configuration is passed.
  mirroringSm.store(std::make_shared<MirroringSm>(
      Nox::MirroringSm::Inputs{.commonData = scsd(),
                               .mirroringConfig = mirroring.mirroringHwConfig,
                               .mirroringStatus = mirroring.mirroringStatus,
                               .mirroringHwStatus = mirroring.mirroringHwStatus,
                               .mirroringHwCapability = mirroring.mirroringHwCapability,
                               .aclConfig = nullptr,
                               .greTunnelStatus = mirroring.greTunnelStatus,
                               .platformHelper = std::move(helper)},
      MirroringSm::ChipInputs{
          .duveStatus = in_.duveSystemStatus,
          .recircPortRequest = mounts_->recircPortClientRequestDir->clientIs(recircPortMirrorRequestName),
          .exemEmTableWriter = exemEmTableWriter(),
          .tapAggCliConfig = mounts_->tapAggMounts.tapAggCliConfig,
          .internalLagClientStatus = mirroring.internalLagClientStatus,
      }));
  // Shares the forwarding-code port profiles with the multicast machine of startMirroringMcast, so
  // both work from one list.
  mirrorDestPortSmIs(MirrorDestPortSm::Inputs{
      .mirrorDstIntfDir = mirroring.mirrorDstIntfDir,
      .duveLagStatus = mounts_->duveLagStatus,
      .mirroringHwConfig = mirroring.mirroringHwConfig,
      .mirroringStatus = mirroring.mirroringStatus,
      .fwdCodePortProfileList = fwdCodePortProfileList(),
      .duveStatus = in_.duveSystemStatus,
  });
  mirrorGrePayloadTypeSm.store(std::make_shared<MirrorGrePayloadTypeSm>(in_.duveSystemStatus, mirroring.mirroringStatus,
                                                                        mounts_->virtualRegisterConfig));
}

}  // namespace Hardware::Duve::Mivo
