#include "DuveMivo/sflow/SflowSchanCmdTypes.h"

#include "DuveMivo/chip/WriteCmd.h"
#include "DuveMivo/registers/Etpp.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowSchanCmdTypes");

using SchanAccel::Fapmask;

}  // namespace

Pelto::Ptr<DuveMivoSchanCmd> cfgPemEsemDefaultResultProfileWriteCmdFactory(const Fapmask& fapmask,
                                                                           const Pelto::Ptr<const Status>& duveStatus,
                                                                           const PemResultProfileInfo& pemResultInfo) {
  return writeCmd<CfgPemEsemDefaultResultProfile>(
      fapmask, duveStatus,
      {.className = "CfgPemEsemDefaultResultProfileWriteCmd", .faps = fapMaskTypesListJericho2, .coreInfo = allCores},
      [pemResultInfo](CfgPemEsemDefaultResultProfile& reg) {
        reg.cfgPemEsemDefaultResultProfile1Is(pemResultInfo.defaultResultProfile1);
        reg.cfgPemEsemDefaultResultProfile2Is(pemResultInfo.defaultResultProfile2);
      });
}

void SflowHwInitConfig::writeAllHw(const Pelto::Ptr<SchanAccel::CmdRingConfig>& writeCmdRingConfig) const {
  TRACE(8, "SflowHwInitConfig::writeAllHw");
  const auto batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(cfgPemEsemDefaultResultProfileWriteCmdFactory(Fapmask::allFaps(), duveStatus, sflowProfiles));
  cmdBatchEnqHelper(writeCmdRingConfig, batch);
}

}  // namespace Hardware::Duve::Mivo
