/*
 * Merges the port codes of the registered machines into one list and starts a read-back of one
 * FAP's sampling tables. The machines are held by name, and each request walks them afresh, so one
 * that was removed no longer contributes. The request itself only prepares the read-back, issues
 * its reads and hands it to the command ring helper.
 */
#include "DuveMivo/sflow/SflowIntfShowCommandHelper.h"

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/SflowReadConfig.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/sflow/SflowBaseSm.h"
#include "platform/entities/DuveStatus.h"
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
  // An unknown name gives an empty node, and so null.
  const auto node = sflowSm_.extract(name);
  return node ? node.mapped() : nullptr;
}

// A port that two machines report with different codes is listed with each.
void SflowIntfShowCommandHelper::showSflow(U32 socket, FapId fapId, U16 reqNum) const {
  TRACE(8, "SflowIntfShowCommandHelper::showSflow fap {} request {}", fapId, reqNum);
  IntfPortCodeList codes;
  for (const auto& [name, sm] : sflowSm_) {
    for (const auto& [code, listed] : sm->activeIntfPortCodeList().intfPortCode) {
      // The whole entry is the key, so two machines that report the same one add it once.
      codes.intfPortCodeIs(code, true);
    }
  }
  const auto readBack = std::make_shared<SflowReadConfig>(ReadConfig::Inputs{
      .duveStatus = smcd_->duveSystemStatus(), .smcd = smcd_, .socket = socket, .reqNum = reqNum, .fapId = fapId});
  // Each core's tables: two codes of its code map, and the entries of its ports.
  const U8 cores = smcd_->duveSystemStatus()->numCores.get(fapId).value_or(0);
  // The queue sizes follow the core count; a FAP without a recorded count gets sizes of 0.
  readBack->readQueueIs(CmdType::readIhbSnifActProfile, cores);
  readBack->readQueueIs(CmdType::readSnifActionTable, cores);
  // With 2 cores this is 4.
  readBack->readQueueIs(CmdType::readIppdStatSampleCodeToCmd, static_cast<U8>(2 * cores));
  readBack->readQueueIs(CmdType::readIppePinfoLlr, cores);
  readBack->sflowPortCodeIs(codes);
  const auto& ring = cmdRingHelper_->readCmdRingConfig();
  readBack->readActionCmdSnifInfo(ring, snifTypeSample_);
  readBack->readPortStatisticsCodes(ring);
  // Filed under the same request number that the read-back was built with, once both reads have
  // been issued.
  cmdRingHelper_->readConfigIs(reqNum, readBack);
}

}  // namespace Hardware::Duve::Mivo
