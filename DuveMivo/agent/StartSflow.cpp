/*
 * Wires sampling in software as a chain. An interface machine is handed the mounted sFlow
 * configuration together with three configuration objects local to the agent, and the ingress,
 * egress and accelerated paths are each given their own one of the three. startSflow makes these
 * objects and has to run before the other methods here, which fetch them through accessors.
 * Filtered sampling depends on a toggle and egress sFlow on platform support, while the PinfoLlr
 * machine joins the software and hardware code configurations that the samplers share.
 */
#include "DuveMivo/agent/AgentMounts.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "DuveMivo/sflow/EgressSflowIntfTypeSm.h"
#include "DuveMivo/sflow/EgressSflowSm.h"
#include "DuveMivo/sflow/PinfoLlrSm.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/sflow/SflowBaseSm.h"
#include "DuveMivo/sflow/SflowFilteredSamplingLifDataRequestSm.h"
#include "DuveMivo/sflow/SflowFilteredSamplingSm.h"
#include "DuveMivo/sflow/SflowInlifRequestSm.h"
#include "DuveMivo/sflow/SflowIntfMaps.h"
#include "DuveMivo/sflow/SflowIntfShowCommandHelper.h"
#include "DuveMivo/sflow/SflowIntfSm.h"
#include "DuveMivo/sflow/SflowResourceMgrSm.h"
#include "platform/entities/Recirculation.h"
#include "platform/entities/Sflow.h"
#include "platform/framework/Toggles.h"

// The wiring of software sFlow, filtered sampling and the PinfoLlr statistics codes.

namespace Hardware::Duve::Mivo {

void DuveMivoAgentSm::startSflow(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors) {
  const SflowMounts& sflow = mounts_->sflowMounts;
  // Made ahead of its two users: the resource manager just below and the acceleration gate in
  // startSflowAccel.
  sflowAccelResMgrConfigIs("sflowAccelResMgrConfig");
  // The PinfoLlr tables come from two mount groups: the statistics and forward action from sFlow,
  // the trap and snoop action from mirroring.
  sflowResourceMgrSmIs(
      SflowResourceMgrSm::Inputs{.smcd = scsd(),
                                 .fapRevMajorList = fapRevMajors,
                                 .fapPortData = in_.fapPortData,
                                 .mivoPinfoLlr = sflow.mivoPinfoLlrStat,
                                 .mivoPinfoLlrTrap = mounts_->mirroringMounts.mivoPinfoLlrTrap,
                                 .mivoPinfoLlrActionFwd = sflow.mivoPinfoLlrActionFwd,
                                 .mivoPinfoLlrActionSnp = mounts_->mirroringMounts.mivoPinfoLlrActionSnp,
                                 .sflowHwConfig = sflow.sflowHwConfig,
                                 .sftHwConfig = sflow.sftHwConfig,
                                 .sflowPPMapping = sflow.sflowPPMapping,
                                 .sflowAccelHwConfig = sflow.sflowAccelHwConfig,
                                 .sflowAccelResMgrConfig = sflowAccelResMgrConfig(),
                                 .cmdRingHelper = mivoCmdRingHelper()});
  // These three must exist before the interface machine, which is given all of them. Later the
  // first goes to ingress sFlow and filtered sampling, the second to the egress machines and the
  // third to the acceleration gate.
  sflowSmHwConfigIs("sflowSmHwConfig");
  egressSflowSmHwConfigIs("egressSflowSmHwConfig");
  sflowAccelPPConfigSmHwConfigIs("sflowAccelPPConfigSmHwConfig");
  // Receives the mounted sFlow and SFT configurations next to the local ones; the ingress and
  // egress machines get their local object in place of the mounted sFlow configuration. It also
  // takes the acceleration runnability that the gate in startSflowAccel is given, so both work on
  // the same mounted object.
  sflowIntfSmIs(SflowIntfSm::Inputs{.smcd = scsd(),
                                    .sflowHwConfig = sflow.sflowHwConfig,
                                    .sftHwConfig = sflow.sftHwConfig,
                                    .sflowAccelConfig = sflow.sflowAccelConfig,
                                    .sflowAccelRunnability = sflow.sflowAccelRunnability,
                                    .sflowSmHwConfig = sflowSmHwConfig(),
                                    .sflowAccelPPConfigSmHwConfig = sflowAccelPPConfigSmHwConfig(),
                                    .egressSflowSmHwConfig = egressSflowSmHwConfig(),
                                    .sflowRequestorIntfs = sflow.sflowRequestorIntfs,
                                    .sflowSubIntfStatCodeMap = sflow.sflowSubIntfStatCodeMap,
                                    .sflowAccelLagToSubIntfsMap = sflowAccelLagToSubIntfsMap(),
                                    .sftRequestorIntfs = sflow.sftRequestorIntfs});
  // Shares the subinterface statistics code map with the interface machine above and with the
  // acceleration gate, so a change to how that map is used touches all three.
  sflowInlifRequestSmIs(SflowInlifRequestSm::Inputs{.smcd = scsd(),
                                                    .sflowSubIntfStatCodeMap = sflow.sflowSubIntfStatCodeMap,
                                                    .intfLifFeatureConfig = mounts_->intfLifFeatureConfig,
                                                    .intfLifFeatureStatus = mounts_->intfLifFeatureStatus});
  // Made before any sampler; startEgressSflow later registers the machines with it by name.
  sflowIntfShowCommandHelperIs(scsd(), mivoCmdRingHelper());
  // The software configuration serves the ingress and egress machines, the hardware one the
  // acceleration gate. startPinfoLlr is handed both, so both have to be made by then.
  swPinfoLlrConfigIs();
  hwPinfoLlrConfigIs();
  sflowSmIs(SflowBaseSm::Inputs{.smcd = scsd(),
                                .sflowSmHwConfig = sflowSmHwConfig(),
                                .fapPortData = in_.fapPortData,
                                .fapRevMajorList = fapRevMajors,
                                .cmdRingHelper = mivoCmdRingHelper(),
                                .pinfoLlrConfig = swPinfoLlrConfig()});
}

void DuveMivoAgentSm::startFilteredSampling(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors) {
  // The toggle is read once, at start. With it off, neither the interface map nor the two machines
  // below are made.
  if (!VeskToggles::getToggleState("FlowTracker.json", "SftFilteredSampling")) {
    return;
  }
  // Comes first because both machines take this one map as tcamPhyIntfToIntf.
  filteredSamplingIntfMapIs();
  // Despite its field name, sflowHwConfig here is the agent's local ingress object and not the
  // mounted configuration.
  sflowFilteredSamplingSmIs(SflowFilteredSamplingSm::Inputs{.sflowHwConfig = sflowSmHwConfig(),
                                                            .tcamPhyIntfToIntf = filteredSamplingIntfMap(),
                                                            .smcd = scsd(),
                                                            .subIntfStatusDir = mounts_->sflowMounts.subIntfStatusDir},
                            oyxSmControl_);
  // The request directory is the same mounted intfLifFeatureConfig that startSflow gives to its
  // inlif request machine.
  sflowFilteredSamplingLifDataRequestSmIs(
      SflowFilteredSamplingLifDataRequestSm::Inputs{.duveStatus = in_.duveSystemStatus,
                                                    .inLifFeatureRequestDir = mounts_->intfLifFeatureConfig,
                                                    .tcamPhyIntfToIntf = filteredSamplingIntfMap(),
                                                    .fapRevMajorList = fapRevMajors,
                                                    .smcd = scsd()},
      oyxSmControl_);
}

// Egress sFlow exists only where the platform supports it. Its type machine comes first: the egress machine reads
// what it writes.
void DuveMivoAgentSm::startEgressSflow(const Pelto::Ptr<const FapRevMajorList>& fapRevMajors) {
  const SflowMounts& sflow = mounts_->sflowMounts;
  // Done ahead of the support check, so that the show helper knows the ingress machine even on
  // platforms without egress sFlow.
  sflowIntfShowCommandHelper()->sflowSmIs("ingressSflowSm", sflowSm());
  if (!sflow.sflowHwStatus->egressSflowSupported()) {
    return;
  }
  // Has no accessor in the agent: it is passed to the type machine as sflowConfig and to the
  // egress machine as egressSflowTypeConfig, and must be the same object in both.
  const auto typeConfig = std::make_shared<EgressSflowTypeConfig>();
  egressSflowIntfTypeSmIs(EgressSflowIntfTypeSm::Inputs{.smcd = scsd(),
                                                        .sflowHwConfig = egressSflowSmHwConfig(),
                                                        .sflowConfig = typeConfig,
                                                        .sflowIntfStatus = sflow.sflowIntfStatus},
                          oyxSmControl_);
  // The base inputs match those of the ingress machine except for the local configuration. What
  // egress alone needs travels in the second set, including a recirculation port request under its
  // own name, apart from the TAP aggregation request.
  egressSflowSmIs(SflowBaseSm::Inputs{.smcd = scsd(),
                                      .sflowSmHwConfig = egressSflowSmHwConfig(),
                                      .fapPortData = in_.fapPortData,
                                      .fapRevMajorList = fapRevMajors,
                                      .cmdRingHelper = mivoCmdRingHelper(),
                                      .pinfoLlrConfig = swPinfoLlrConfig()},
                  EgressSflowSm::EgressInputs{.recircPortRequest = mounts_->recircPortClientRequestDir->client(
                                                  recircPortEgressSflowRequestName),
                                              .recircPortClientGrantDir = mounts_->recircPortClientGrantDir,
                                              .sflowHwStatus = sflow.sflowHwStatus,
                                              .txMirroringResourceMgr = txMirroringResourceMgr(),
                                              .sflowIntfStatus = sflow.sflowIntfStatus,
                                              .egressSflowTypeConfig = typeConfig});
  // Possible only once the machine exists; where egress is unsupported the early return leaves
  // this name unregistered.
  sflowIntfShowCommandHelper()->sflowSmIs("egressSflowSm", egressSflowSm());
}

void DuveMivoAgentSm::startPinfoLlr() {
  // Both configurations come from startSflow, so this call cannot move ahead of it.
  pinfoLlrSmIs(swPinfoLlrConfig(), hwPinfoLlrConfig(), mounts_->sflowMounts.mivoPinfoLlrStat, scsd());
}

}  // namespace Hardware::Duve::Mivo
