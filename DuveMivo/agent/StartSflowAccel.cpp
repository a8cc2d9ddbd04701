/*
 * Makes the gate that decides on accelerated sFlow and hands it everything acceleration may use.
 * It relies on startSflow, which has made the resource manager configuration, the local
 * acceleration configuration and the hardware PinfoLlr configuration passed on here. Two callbacks
 * let the gate reach other owners through the agent when it needs them, instead of holding
 * references taken at start.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/sflow/SflowAccelSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "DuveMivo/sflow/SflowResourceMgrSm.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "platform/duve/ResourceTable.h"
#include "platform/entities/Sflow.h"

// The wiring of accelerated sFlow: its gate, and what the agent makes for it.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startSflowAccel() {
  const SflowMounts& sflow = mounts_->sflowMounts;
  // Only in this mode does the gate make the requesters that serve the egress resources from the ordered table.
  if (jericho3FppSflowAccel(*in_.duveSystemStatus)) {
    // Has to be stored before the inputs below are built, since they read it back through
    // duveMivoOrderedTableIntf(). In other modes nothing is stored here.
    duveMivoOrderedTableIntf.store(Asic::OrderedTableInterface::get(fppResourceTableName));
  }
  // The EEDB configuration and status are the same mounted objects that startTapAggSm passes to
  // the TAP helper, so the two features share them. The command ring helper is dereferenced while
  // the inputs are built and must already exist. Both callbacks capture the agent itself and look
  // into its slots when called, so they must not run after the agent is gone.
  sflowAccelRunnabilitySmIs(SflowAccelRunnabilitySm::Inputs{
      .smcd = scsd(),
      .fapPortData = in_.fapPortData,
      .sflowConfig = sflow.sflowConfig,
      .sflowStatus = sflow.sflowStatus,
      .sflowAccelPPConfigSmHwConfig = sflowAccelPPConfigSmHwConfig(),
      .sflowPPConfig = sflow.sflowPPConfig,
      .eedbSflowAccelConfig = mounts_->tapAggMounts.eedbTapAggConfig,
      .eedbSflowAccelStatus = mounts_->tapAggMounts.eedbTapAggStatus,
      .sflowAccelFcFeatureConfig = sflow.sflowAccelFcFeatureConfig,
      .sflowAccelFcFeatureStatusDir = sflow.sflowAccelFcFeatureStatusDir,
      .sflowAccelResourceMgrConfig = sflowAccelResMgrConfig(),
      .bridgingConfig = mounts_->bridgingConfig,
      .ipStatus = sflow.ipStatus,
      .ip6Status = sflow.ip6Status,
      .sflowAccelRunnability = sflow.sflowAccelRunnability,
      .sflowAccelStatus = sflow.sflowAccelStatus,
      .sflowPPMapping = sflow.sflowPPMapping,
      .mcastConfig = sflow.sflowMcastConfig,
      .mcastStatus = mounts_->mcastStatus,
      .tmMapping = mounts_->mirroringMounts.tmMapping,
      .mdbStatus = sflow.mdbStatus,
      .sflowAccelMapping = sflow.sflowHwMapping,
      .subIntfStatusDir = sflow.subIntfStatusDir,
      .subIntfOutlifStatus = sflow.subIntfOutlifStatus,
      .duveLagStatus = mounts_->duveLagStatus,
      .writeCmdRingConfig = mivoCmdRingHelper()->writeCmdRingConfig(),
      .writeCmdRingStatus = mivoCmdRingHelper()->writeCmdRingStatus(),
      .sflowAccelConfig = sflow.sflowAccelConfig,
      .ethIntfStatusDir = mounts_->ethIntfStatusDir,
      .pinfoLlrConfig = hwPinfoLlrConfig(),
      .sflowSubIntfStatCodeMap = sflow.sflowSubIntfStatCodeMap,
      .sflowAccelLagToSubIntfsMap = sflowAccelLagToSubIntfsMap(),
      .duveMivoOrderedTableIntf = duveMivoOrderedTableIntf(),
      .sflowAccelCapabilities = sflow.sflowAccelCapabilities,
      // MvGre's writer is made later; it is looked up when the ESEM tables were cleared.
      .rewriteOtherEsemWriters = [this] { tapAggMvGreEsemMgrSm.ifFilled(&TapAggMvGreEsemMgrSm::rewriteEntries); },
      .clearEarlierRunsProfiles = [this] { sflowResourceMgrSm.ifFilled(&SflowResourceMgrSm::clearEarlierAccelRuns); }});
}

}  // namespace Hardware::Duve::Mivo
