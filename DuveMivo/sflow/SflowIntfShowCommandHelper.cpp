#include "DuveMivo/sflow/SflowIntfShowCommandHelper.h"

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/SflowReadConfig.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowBaseSm.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("DuveMivoSflowSm");

namespace Hardware::Duve::Mivo {

SflowIntfShowCommandHelper::SflowIntfShowCommandHelper(Pelto::Ptr<const DuveMivoCommonData> smcd,
                                                       Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper)
    : smcd_(std::move(smcd)), cmdRingHelper_(std::move(cmdRingHelper)) {}

SflowIntfShowCommandHelper::~SflowIntfShowCommandHelper() = default;

void SflowIntfShowCommandHelper::sflowSmIs(const Pelto::String& name, const Pelto::Ptr<const SflowBaseSm>& sm) {
  if (sm) {
    sflowSm_.insert_or_assign(name, sm);
  } else {
    sflowSm_.erase(name);
  }
}

Pelto::Ptr<const SflowBaseSm> SflowIntfShowCommandHelper::sflowSmDel(const Pelto::String& name) {
  const auto node = sflowSm_.extract(name);
  return node ? node.mapped() : nullptr;
}

// A port that two machines report with different codes is listed with each.
void SflowIntfShowCommandHelper::showSflow(U32 socket, FapId fapId, U16 reqNum) const {
  TRACE(8, "SflowIntfShowCommandHelper::showSflow fap {} request {}", fapId, reqNum);
  IntfPortCodeList codes;
  for (const auto& [name, sm] : sflowSm_) {
    for (const auto& [code, listed] : sm->activeIntfPortCodeList().intfPortCode) {
      codes.intfPortCodeIs(code, true);
    }
  }
  const auto readBack = std::make_shared<SflowReadConfig>(ReadConfig::Inputs{
      .duveStatus = smcd_->duveSystemStatus(), .smcd = smcd_, .socket = socket, .reqNum = reqNum, .fapId = fapId});
  readBack->readQueueIs(CmdType::readIhbSnifActProfile, 1);
  readBack->readQueueIs(CmdType::readSnifActionTable, 1);
  readBack->readQueueIs(CmdType::readIppdStatSampleCodeToCmd, 2);
  readBack->sflowPortCodeIs(codes);
  readBack->readActionCmdSnifInfo(cmdRingHelper_->readCmdRingConfig(), snifTypeSample_);
  cmdRingHelper_->readConfigIs(reqNum, readBack);
}

}  // namespace Hardware::Duve::Mivo
