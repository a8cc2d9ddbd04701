#include "DuveMivo/chip/DuveMivoCmdRingSm.h"

#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/ReadCompletion.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/registers/Ipp.h"
#include "platform/duve/Dmamem.h"
#include "platform/duve/StatusQueries.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("DuveMivoCmdRingSm");

using SchanAccel::AccelErrorState;
using SchanAccel::Fapmask;

constexpr const char* dmaAreaName = "MivoCmdRing";
constexpr U32 dmaAreaSize = 501'768;
constexpr U32 accelIndex = 18;

}  // namespace

bool DuveMivoCmdRingErrorHelper::ignored(const AccelErrorState& errorState,
                                         const Pelto::Ptr<SchanAccel::SchanCmd>& errorCmd) {
  using enum CmdType;
  constexpr CmdType portMacWrites[] = {writeCdmacRsvMask, writeCdmacRxMaxSize, writeClmacRxMaxSize,
                                       writeClportMacRsvMask};
  constexpr U8 portMacErrors[] = {112, 118, 213};
  const auto* cmd = dynamic_cast<const DuveMivoSchanCmd*>(errorCmd.get());
  return cmd && std::ranges::count(portMacWrites, cmd->cmdType()) != 0 &&
         std::ranges::count(portMacErrors, U8{errorState}) != 0;
}

SchanAccel::SchanErrorHelper::Verdict DuveMivoCmdRingErrorHelper::handleError(
    U32, const Fapmask&, const AccelErrorState& errorState, const Pelto::Ptr<SchanAccel::SchanCmds>& errorCmdBatch,
    const Pelto::Ptr<SchanAccel::SchanCmd>& errorCmd) {
  TRACE(0, "CmdRingErrorHelper::handleError, errorState: {}, errorCmdBatch: {}, errorCmd: {}", errorState,
        addressText(errorCmdBatch.get()), addressText(errorCmd.get()));
  return ignored(errorState, errorCmd) ? expected : unexpected;
}

DuveMivoCmdRingSm::DuveMivoCmdRingSm(Pelto::String agentName, Inputs inputs)
    : Reactor(std::move(agentName)), in_(std::move(inputs)), duveStatus_(in_.smcd->duveSystemStatus()) {
  watch(in_.mivoStatus->doCleanup, &DuveMivoCmdRingSm::doCleanup);
  handleInitialized();
}

// The rings stop before their memory goes: nothing fills or reaps a slot any more.
DuveMivoCmdRingSm::~DuveMivoCmdRingSm() {
  cmdRingSmDel();
  if (const auto ring = cmdRing()) {
    dmamem_unmap(dmaAreaName, reinterpret_cast<void*>(static_cast<std::uintptr_t>(ring->dmabufRawPtr)), dmaAreaSize);
    dmamem_free(dmaAreaName);
  }
}

void DuveMivoCmdRingSm::handleInitialized() {
  TRACE(8, "{}", __func__);
  doInitializeCmdRing();
  if (isFapTypeSupported(*duveStatus_, fapTypeJericho2) || isFapTypeSupported(*duveStatus_, fapTypeJericho3)) {
    doInitializeTxMirrorInfo(*txMirrorInfoIs());
    doInitializeEpmfMirrorInfo(*epmfMirrorInfoIs());
  }
}

void DuveMivoCmdRingSm::doInitializeCmdRing() {
  TRACE(8, "{}", __func__);
  const U64 ioAddr = dmamemAlloc(duveStatus_, dmaAreaName, dmaAreaSize, false);
  QEL_ASSERT(ioAddr);
  U8* const dmabuf = static_cast<U8*>(dmamem_map(dmaAreaName, 1, 0, 0));
  QEL_ASSERT(dmabuf);
  std::fill_n(dmabuf, cmdRingSize, 0);
  cmdRingIs(dmaAreaName, cmdRingSize, U64{reinterpret_cast<std::uintptr_t>(dmabuf)}, ioAddr);

  writeCmdRingConfigIs("writeCmdRingConfig")->ignoreCompletedCmdsIs(true);
  writeCmdRingStatusIs("writeCmdRingStatus");
  readCmdRingConfigIs("readCmdRingConfig");
  watch(readCmdRingStatusIs("readCmdRingStatus")->completedVersion, &DuveMivoCmdRingSm::handleReadCmdRingStatus);
  cleanupCmdRingConfigIs("cleanupCmdRingConfig")->ignoreCompletedCmdsIs(true);
  watch(cleanupCmdRingStatusIs("cleanupCmdRingStatus")->completedVersion,
        &DuveMivoCmdRingSm::handleCleanupCmdRingStatus);
  // An agent that was killed during its cleanup has left the flag set.
  handleCleanupCmdRingStatus();

  in_.cmdRingHelper->writeCmdRingConfigIs(writeCmdRingConfig());
  in_.cmdRingHelper->writeCmdRingStatusIs(writeCmdRingStatus());
  in_.cmdRingHelper->readCmdRingConfigIs(readCmdRingConfig());
  in_.cmdRingHelper->readCmdRingStatusIs(readCmdRingStatus());

  const auto pairs = SchanAccel::cmdRingConfigStatusPairsFactory("DuveMivo");
  for (const auto& [config, status] :
       {std::pair(writeCmdRingConfig(), writeCmdRingStatus()), std::pair(readCmdRingConfig(), readCmdRingStatus()),
        std::pair(cleanupCmdRingConfig(), cleanupCmdRingStatus())}) {
    pairs->configEnq(config);
    pairs->statusIs(config, status);
  }
  const auto clock = Qel::activityManager()->clock();
  cmdRingSmIs(name(), SchanAccel::CmdRingSm::Inputs{.configStatus = pairs,
                                                    .coprocessorStatus = in_.coprocessorStatus,
                                                    .attachedCoprocessor = in_.attachedCoprocessor,
                                                    .cmdRing = cmdRing(),
                                                    .clock = clock,
                                                    .healthTimer = clock,
                                                    .accelIndex = accelIndex});
  cmdRingSm()->errorHelperIs(std::make_shared<DuveMivoCmdRingErrorHelper>());
}

void DuveMivoCmdRingSm::doInitializeTxMirrorInfo(TxMirrorInfo& pool) const {
  TRACE(8, "{}", __func__);
  for (U32 id = firstSessionTxProfileId; id <= lastSessionTxProfileId; ++id) {
    pool.freeTxProfileIdIs(id);
  }
}

void DuveMivoCmdRingSm::doInitializeEpmfMirrorInfo(EpmfMirrorInfo& pool) const {
  TRACE(8, "{}", __func__);
  U8 max = EpmfMirrorProfile::max;
  for (const auto& [revMajor, fapType] : duveStatus_->fapRevMajor) {
    max = std::min(max, EpmfMirrorProfile::maxForFapRevMajor(revMajor));
  }
  for (U8 id = 1; id <= max; ++id) {
    pool.freeEpmfProfileIdIs(id);
  }
}

void DuveMivoCmdRingSm::handleReadCmdRingStatus() {
  TRACE(8, "{}", __func__);
  const auto status = readCmdRingStatus();
  while (const auto completed = status->cmdsCompletedDeq()) {
    while (const auto batch = completed->cmdBatchDeq()) {
      while (!batch->cmd().empty()) {
        if (const auto cmd = std::dynamic_pointer_cast<DuveMivoSchanCmd>(batch->cmdDeq())) {
          in_.cmdRingHelper->finishIfComplete(decodeCompletedRead(*this, *cmd));
        } else {
          TRACE(8, "Not a valid Duve Mivo Read command");
        }
      }
    }
  }
  readCmdRingConfig()->dequeueVersionIs(status->completedVersion());
}

void DuveMivoCmdRingSm::handleCleanupCmdRingStatus() {
  TRACE(8, "{}", __func__);
  if (cleanupCmdRingStatus()->completedVersion() == cleanupCmdRingConfig()->enqueueVersion()) {
    in_.mivoStatus->schanCleanupInProgressIs(false);
  }
}

// The request comes before `active` is cleared, so this acts once: on the request that turns the agent inactive.
void DuveMivoCmdRingSm::doCleanup() {
  TRACE(8, "{}", __func__);
  if (!in_.mivoStatus->active()) {
    TRACE(8, "Only do cleanup in active status");
    return;
  }
  if (!isJericho2Mode(*duveStatus_) && !isFapTypeSupported(*duveStatus_, fapTypeJericho3)) {
    TRACE(8, "Tx mirror related cleanup is required only on J2 and J3");
    return;
  }
  in_.mivoStatus->schanCleanupInProgressIs(true);

  const auto batch = SchanAccel::schanCmdsFactory();
  const auto append = [&](const CmdPtr& cmd) {
    cmd->coreInfoIs(allCores);
    batch->cmdEnq(cmd);
  };
  const auto freshTxPool = std::make_shared<TxMirrorInfo>();
  const auto freshEpmfPool = std::make_shared<EpmfMirrorInfo>();
  doInitializeTxMirrorInfo(*freshTxPool);
  doInitializeEpmfMirrorInfo(*freshEpmfPool);
  append(txMirrorProfileMappingWriteCmdFactory(Fapmask::allFaps(), duveStatus_, {}));
  append(cfgMapSniffToMirrorActionWriteCmdFactory(Fapmask::allFaps(), duveStatus_, freshTxPool, freshEpmfPool));
  for (const auto& [revision, faps] : duveStatus_->fapRevisionFapmask) {
    const ChipType chip = revision.chipType();
    const U32 entries = IhpLlMirrorProfile::chipTypeVariantValid(chip, 0) ? IhpLlMirrorProfile::entries(chip, 0) : 0;
    for (U16 index = 0; index < entries; ++index) {
      append(ihpLlMirrorProfileWriteCmdFactory(faps, duveStatus_, SnifProfile(), index));
    }
  }
  Duve::cmdBatchEnqHelper(cleanupCmdRingConfig(), batch);
}

}  // namespace Hardware::Duve::Mivo
