#include "DuveMivo/tap/tunnel/TapAggMvGreSchanCmdTypes.h"

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/EsemCmds.h"

QEL_TRACE_FACILITY("TapAggMvGreSchanCmdTypes");

namespace Hardware::Duve::Mivo {
namespace {

// MvGre's entries go to the Jericho2 family alone.

const EsemCmdDescriptor switchIdPortIdCmd{.trace = &fileTraceHandle,
                                          .fillName = "MvGreEsemSwitchIdPortIdDbWriteCmd::fillSchanCmdlet",
                                          .faps = fapMaskTypesListJericho2,
                                          .keyLabels = {"switchId (systemPort)", "portId (globInLif)"},
                                          .resultLabels = {"vlan (sflowInputInterface)", nullptr}};

const EsemCmdDescriptor policyIdCmd{.trace = &fileTraceHandle,
                                    .fillName = "MvGreEsemPolicyIdDbWriteCmd::fillSchanCmdlet",
                                    .faps = fapMaskTypesListJericho2,
                                    .keyLabels = {"policyId (destination)", nullptr},
                                    .resultLabels = {"vlan (sflowOutputInterface)", nullptr}};

}  // namespace

void MvGreEsemConfig::writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring) const {
  TRACE(8, "MvGreEsemConfig::writeAllHw key: {} esemValue: {}", esemKey, esemValue);
  const auto batch = SchanAccel::schanCmdsFactory();
  const auto allFaps = SchanAccel::Fapmask::allFaps();
  const EsemResult vlan{.interface = esemValue.vlanId()};
  if (esemKey.type == switchIdPortIdVlan) {
    batch->cmdEnq(esemSrcWriteCmdFactory(
        allFaps, duveStatus, switchIdPortIdCmd,
        {.systemPort = esemKey.switchId(), .globInLif = esemKey.portId(), .result = vlan}, emCommand));
  } else if (esemKey.type == policyIdVlan) {
    batch->cmdEnq(esemDestWriteCmdFactory(allFaps, duveStatus, policyIdCmd,
                                          {.destination = esemKey.policyId(), .result = vlan}, emCommand));
  }
  cmdBatchEnqHelper(ring, batch);
}

}  // namespace Hardware::Duve::Mivo
