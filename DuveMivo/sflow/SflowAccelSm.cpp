#include "DuveMivo/sflow/SflowAccelSm.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/common/FppMode.h"
#include "DuveMivo/sflow/SflowAccelCollectorSm.h"
#include "DuveMivo/sflow/SflowAccelInactiveFeatureSm.h"
#include "DuveMivo/sflow/SflowAccelMultiCollectorSm.h"
#include "DuveMivo/sflow/SflowAccelPPConfigSm.h"
#include "DuveMivo/sflow/SflowAccelPPLagSm.h"
#include "DuveMivo/sflow/SflowEoamMgrSm.h"
#include "DuveMivo/sflow/SflowEsemMgrSm.h"
#include "DuveMivo/sflow/SflowEsemSm.h"
#include "DuveMivo/sflow/SflowEventorSm.h"
#include "platform/duve/CmdRing.h"
#include "platform/entities/DuveSflow.h"
#include "platform/entities/FlexCounter.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/framework/Reflection.h"
#include "platform/framework/Trace.h"
#include "platform/framework/Zephlog.h"
#include "platform/nox/VrfVlanSelectorSm.h"

QEL_TRACE_FACILITY("SflowAccelSm");

namespace Hardware::Duve::Mivo {

QEL_DEFINE_TYPE(SflowAccelRunnabilitySm);

SflowAccelRunnabilitySm::SflowAccelRunnabilitySm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.sflowAccelRunnability->runnable, &SflowAccelRunnabilitySm::handleSflowAccelPPRunnable);
  watch(in_.writeCmdRingStatus->completedVersion, &SflowAccelRunnabilitySm::handleCompletedVersion);
  handleInitilized();
}

SflowAccelRunnabilitySm::~SflowAccelRunnabilitySm() { hasNotificationActiveIs(false); }

void SflowAccelRunnabilitySm::handleInitilized() {
  TRACE(8, "SflowAccelPPRunnabilitySm::handleInitilized");
  vrfVlanStatusIs(std::make_shared<Sflow::VrfVlanSelectorStatus>("vrfVlanStatus"));
  sflowAccelPPStatusIs(std::make_shared<SflowAccelPPStatus>("sflowAccelPPStatus"));
  lagMappingIs(std::make_shared<LagMapping>());
  lagConfigIs(std::make_shared<LagConfig>());
  snifProfileToFapMappingIs(std::make_shared<SnifProfileToFapMapping>());
  sflowEventorConfigIs(std::make_shared<SflowEventorConfig>("sflowEventorConfig"));
  sflowCollectorInfoIs(std::make_shared<SflowCollectorInfo>());
  sflowEsemEntriesIs(std::make_shared<SflowEsemEntries>());
  counterRecord_ = std::make_shared<SflowEoamCounterRecord>(
      SflowEoamCounterRecord::Inputs{.sflowPPMapping = in_.sflowPPMapping,
                                     .duveStatus = in_.smcd->duveSystemStatus(),
                                     .writeCmdRingConfig = in_.writeCmdRingConfig,
                                     .writeCmdRingStatus = in_.writeCmdRingStatus});
  counterRecord_->follow(*this);
  handleSflowAccelPPRunnable();
  if (!sflowEsemMgrSm()) {
    clearEarlierRunsEntries();
    // Nor does a start while not runnable make the machines that would take away the counters that an earlier run gave
    // interfaces. The features that it found it could not carry out stay listed, as after a stop, until a start of the
    // accelerator lists them again.
    in_.sflowPPMapping->intfToCounterIdxDelAll();
  }
  // A running start gives back the resource-table entries that an earlier run placed and the requesters do not keep;
  // a gate that starts stopped makes no requesters, and gives back every entry itself.
  if (in_.duveMivoOrderedTableIntf && !sflowAccelErrmResourceReqSm()) {
    in_.duveMivoOrderedTableIntf->reconcileComplete();
  }
}

// The stop path at construction clears what an earlier run left in the shared entities. Counter entries whose deletes
// were not seen carried out, or ESEM tables written since their last clear was carried out, tell of a run that stopped
// while no agent ran, or of a stop that a restart dropped with its queued commands: the chips are cleared as that stop
// would have (the Eventor engines, the sniff profiles and trap rows, the ESEM and counter entries), lest its entries
// wait for the next start. Not every entry has a counter: a drop-VOQ interface's and the CPU-side ports' fixed ones
// have none, and the ESEM tables are written whenever the feature runs.
void SflowAccelRunnabilitySm::clearEarlierRunsEntries() {
  if (counterRecord_->empty() && !in_.sflowPPMapping->esemWritten()) {
    return;
  }
  TRACE(8, "SflowAccelRunnabilitySm::clearEarlierRunsEntries");
  SflowEventorSm::clearEngines(in_.smcd->duveSystemStatus(), in_.writeCmdRingConfig);
  if (in_.clearEarlierRunsProfiles) {
    in_.clearEarlierRunsProfiles();
  }
  SflowEsemMgrSm::flushTables({.duveStatus = in_.smcd->duveSystemStatus(),
                               .mdbStatus = in_.mdbStatus,
                               .writeCmdRingConfig = in_.writeCmdRingConfig,
                               .rewriteOtherWriters = in_.rewriteOtherEsemWriters},
                              SflowEsemMgrSm::supportedFapTypes());
  esemClearSent();
  counterRecord_->deleteLeftCounters([](U16) { return false; });
}

void SflowAccelRunnabilitySm::esemClearSent() {
  // Every batch enqueued so far is done when the completed version reaches this one.
  esemClearVersion_ = in_.writeCmdRingConfig->enqueueVersion();
  handleCompletedVersion();
}

void SflowAccelRunnabilitySm::handleCompletedVersion() {
  if (esemClearVersion_ && *esemClearVersion_ <= in_.writeCmdRingStatus->completedVersion()) {
    esemClearVersion_.reset();
    in_.sflowPPMapping->esemWrittenIs(false);
  }
}

void SflowAccelRunnabilitySm::handleSflowAccelPPRunnable() {
  TRACE(8, "SflowAccelPPRunnabilitySm::handleSflowAccelPPRunnable");
  if (in_.sflowAccelRunnability->runnable()) {
    start();
  } else {
    stop();
  }
}

void SflowAccelRunnabilitySm::start() {
  TRACE(0, "SflowAccelPPRunnabilitySm starting SflowAccelSm");
  ZTRACE(0, "SflowAccelRunnabilitySm::Starting SflowAccel");
  if (!sflowAccelPPLagSm.filled()) {
    // What the LAG machines exchanged before a stop would mislead their successors: they build it again.
    lagConfig()->lagDelAll();
    lagMapping()->lagToProfileDelAll();
    snifProfileToFapMapping()->snifProfileToFapDelAll();
  }
  vrfVlanSelectorSmIs(in_.ipStatus, in_.ip6Status, in_.bridgingConfig, in_.ethIntfStatusDir, vrfVlanStatus());
  sflowAccelPPLagSmIs(snifProfileToFapMapping(), lagMapping(), sflowAccelPPStatus(), lagConfig());
  sflowAccelCollectorSmIs(in_.sflowStatus, vrfVlanStatus(), sflowCollectorInfo(), in_.sflowPPMapping,
                          in_.sflowAccelStatus);
  if (jericho3FppSflowAccel(*in_.smcd->duveSystemStatus())) {
    if (!sflowAccelErrmResourceReqStatus()) {
      sflowAccelErrmResourceReqStatusIs(std::make_shared<L3EgressResource::ClientStatus>(sflowAccelClientName()));
    }
    sflowAccelErrmResourceReqSmIs(in_.smcd, in_.duveMivoOrderedTableIntf, in_.eedbSflowAccelConfig,
                                  sflowAccelErrmResourceReqStatus());
    if (!tunnelErrmResourceReqStatus()) {
      tunnelErrmResourceReqStatusIs(std::make_shared<L3EgressResource::ClientStatus>(sflowAccelClientName()));
    }
    tunnelErrmResourceReqSmIs(in_.smcd, in_.duveMivoOrderedTableIntf, in_.eedbSflowAccelConfig,
                              tunnelErrmResourceReqStatus());
    // Only once both requesters have taken over or placed again what they keep: each one's start would give back the
    // other's entries.
    in_.duveMivoOrderedTableIntf->reconcileComplete();
  }
  sflowAccelMultiCollectorSmIs(in_.smcd, in_.sflowPPConfig, in_.sflowPPMapping, in_.eedbSflowAccelConfig,
                               in_.eedbSflowAccelStatus, in_.sflowAccelResourceMgrConfig, in_.mcastConfig,
                               in_.mcastStatus, sflowAccelPPStatus(), sflowCollectorInfo(),
                               tunnelErrmResourceReqStatus(), in_.sflowAccelStatus);
  sflowAccelPPConfigSmIs(
      SflowAccelPPConfigSm::Inputs{.sflowStatus = in_.sflowStatus,
                                   .sflowAccelRunnability = in_.sflowAccelRunnability,
                                   .smcd = in_.smcd,
                                   .sflowConfig = in_.sflowConfig,
                                   .sflowAccelPPConfigSmHwConfig = in_.sflowAccelPPConfigSmHwConfig,
                                   .eedbSflowAccelConfig = in_.eedbSflowAccelConfig,
                                   .eedbSflowAccelStatus = in_.eedbSflowAccelStatus,
                                   .sflowAccelFcFeatureConfig = in_.sflowAccelFcFeatureConfig,
                                   .sflowAccelFcFeatureStatusDir = in_.sflowAccelFcFeatureStatusDir,
                                   .sflowAccelResourceMgrConfig = in_.sflowAccelResourceMgrConfig,
                                   .sflowAccelPPStatus = sflowAccelPPStatus(),
                                   .snifProfileToFapMapping = snifProfileToFapMapping(),
                                   .lagConfig = lagConfig(),
                                   .lagMapping = lagMapping(),
                                   .sflowPPMapping = in_.sflowPPMapping,
                                   .sflowEventorConfig = sflowEventorConfig(),
                                   .sflowCollectorInfo = sflowCollectorInfo(),
                                   .pinfoLlrConfig = in_.pinfoLlrConfig,
                                   .sflowSubIntfStatCodeMap = in_.sflowSubIntfStatCodeMap,
                                   .sflowAccelLagToSubIntfsMap = in_.sflowAccelLagToSubIntfsMap,
                                   .sflowAccelErrmResourceReqStatus = sflowAccelErrmResourceReqStatus(),
                                   .sflowAccelCapabilities = in_.sflowAccelCapabilities});
  sflowAccelInactiveFeatureSmIs(in_.sflowConfig, in_.sflowAccelStatus, in_.sflowAccelCapabilities);
  // The data path's inputs are the gate's own, fixed at its construction: a machine that exists is kept.
  const Pelto::Ptr<Status>& duveStatus = in_.smcd->duveSystemStatus();
  if (!sflowEventorSm.filled()) {
    sflowEventorSmIs(SflowEventorSm::Inputs{.sflowEventorConfig = sflowEventorConfig(),
                                            .sflowAccelConfig = in_.sflowAccelConfig,
                                            .duveStatus = duveStatus,
                                            .writeCmdRingConfig = in_.writeCmdRingConfig,
                                            .sflowAccelResMgrConfig = in_.sflowAccelResourceMgrConfig,
                                            .sflowAccelPPStatus = sflowAccelPPStatus()});
  }
  // The writers come before the machine that fills the entries, so that they see each of them.
  if (!sflowEsemMgrSm.filled()) {
    esemClearVersion_.reset();
    in_.sflowPPMapping->esemWrittenIs(true);
    sflowEsemMgrSmIs(SflowEsemMgrSm::Inputs{.sflowEsemEntries = sflowEsemEntries(),
                                            .tmMapping = in_.tmMapping,
                                            .duveStatus = duveStatus,
                                            .mdbStatus = in_.mdbStatus,
                                            .writeCmdRingConfig = in_.writeCmdRingConfig,
                                            .rewriteOtherWriters = in_.rewriteOtherEsemWriters});
  }
  if (!sflowEoamMgrSm.filled()) {
    sflowEoamMgrSmIs(SflowEoamMgrSm::Inputs{
        .sflowEsemEntries = sflowEsemEntries(), .sflowPPMapping = in_.sflowPPMapping, .counterRecord = counterRecord_});
  }
  if (!sflowEsemSm.filled()) {
    sflowEsemSmIs(SflowEsemSm::Inputs{.sflowAccelMapping = in_.sflowAccelMapping,
                                      .subIntfStatusDir = in_.subIntfStatusDir,
                                      .sflowStatus = in_.sflowStatus,
                                      .subIntfOutlifStatus = in_.subIntfOutlifStatus,
                                      .duveLagStatus = in_.duveLagStatus,
                                      .duveStatus = duveStatus,
                                      .sflowEsemEntries = sflowEsemEntries(),
                                      .bridgingConfig = in_.bridgingConfig});
    // The counters that an earlier run gave interfaces which no longer have an entry go back.
    sflowEoamMgrSm()->dropUnclaimedCounters();
  }
  in_.sflowAccelStatus->runningIs(true);
}

void SflowAccelRunnabilitySm::stop() {
  TRACE(0, "SflowAccelPPRunnabilitySm stopping SflowAccelSm");
  ZTRACE(0, "SflowAccelRunnabilitySm::Stopping SflowAccel");
  handleDelete();
  sflowAccelInactiveFeatureSmDel();
  sflowAccelPPConfigSmDel();
  // The packet-processor configuration takes each LAG's owner FAP away as the FAPs stop sampling. The stop of a start
  // while not runnable finds no such machine, and the owners that an earlier run's machine published would name FAPs
  // that sample none of their LAGs' traffic.
  in_.sflowPPMapping->lagToFapMappingDelAll();
  sflowAccelMultiCollectorSmDel();
  sflowAccelPPLagSmDel();
  vrfVlanSelectorSmDel();
  if (sflowEventorSm.filled()) {
    SflowEventorSm::clearEngines(in_.smcd->duveSystemStatus(), in_.writeCmdRingConfig);
  }
  sflowEventorSmDel();
  sflowAccelCollectorSmDel();
  // The collector machine takes its collectors' status away as it goes. The stop of a start while not runnable finds no
  // machine, and what an earlier run's machine published would tell of collectors that nothing serves.
  in_.sflowAccelStatus->collectorStatusDelAll();
  sflowEsemSmDel();
  if (const auto esemMgr = sflowEsemMgrSm()) {
    esemMgr->flush();
    esemClearSent();
  }
  sflowEsemMgrSmDel();
  sflowEoamMgrSmDel();
  in_.sflowAccelStatus->runningIs(false);
}

void SflowAccelRunnabilitySm::downloadEoamTables() {
  if (const auto eoamMgr = sflowEoamMgrSm()) {
    eoamMgr->handlePortMapVersion();
  }
}

void SflowAccelRunnabilitySm::downloadEsemTables() {
  if (const auto esemMgr = sflowEsemMgrSm()) {
    esemMgr->handlePortMapVersion();
  }
}

void SflowAccelRunnabilitySm::handleDelete() {
  TRACE(8, "SflowAccelRunnabilitySm::handleDelete");
  if (const auto client = in_.eedbSflowAccelConfig->client(sflowAccelClientName())) {
    client->tunnelOutlifRequestDelAll();
    client->sflowOutlifRequestDelAll();
  }
  for (const Multicast::Group::GroupKey& key : in_.mcastConfig->request.keys()) {
    if (key.kind == Multicast::Group::McastGroupKind::sflowAccel) {
      in_.mcastConfig->requestDel(key);
    }
  }
  in_.sflowAccelResourceMgrConfig->sflowTrapProfileDelAll();
  in_.sflowAccelResourceMgrConfig->sflowProfileDelAll();
  in_.sflowAccelResourceMgrConfig->eventorStatusDelAll();
  // A start that makes no machine leaves the DSCP of accelerated datagrams 0; a start of the machines sets it again.
  in_.sflowAccelResourceMgrConfig->dscpValueIs(0);
  sflowAccelPPStatus()->sflowAccelPPStatusDelAll();
  sflowAccelPPStatus()->eventorStatusDelAll();
  in_.sflowPPMapping->ahsUdpSessionsMappingDelAll();
  in_.sflowPPMapping->collectorVrfIs(L3::VrfName());
  in_.sflowAccelFcFeatureConfig->featureIs(sflowAccelCounterFeature, 0);
  sflowEventorConfig()->fapDelAll();
  sflowEsemEntries()->esemDelAll();
}

}  // namespace Hardware::Duve::Mivo
