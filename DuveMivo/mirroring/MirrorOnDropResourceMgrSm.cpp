#include "DuveMivo/mirroring/MirrorOnDropResourceMgrSm.h"

#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/mirroring/MirrorOnDropCmdTypes.h"
#include "DuveMivo/registers/Cgm.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/CoprocessorFaps.h"
#include "platform/entities/Coprocessor.h"
#include "platform/entities/DropExport.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/FlowTracking.h"
#include "platform/entities/HwFlowTracking.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("MirrorOnDropResourceMgrSm");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;

constexpr const char* actionsName = "MirrorOnDropActions";
constexpr const char* snifSysHeaderInfoTableName = "MirrorOnDropSnifSysHeaderInfoTable";
constexpr U8 mirrorOnDropCmd = 20;
constexpr U8 mirrorOnDropActionType = 3;
constexpr U8 mirrorOnDropSnifCode = 20;

Fapmask oneFap(FapId fapId) {
  Fapmask mask;
  mask.fapIdIs(fapId.value(), true);
  return mask;
}

/// The copies keep their incoming system headers, and append the sample header, stamped.
ActionCmdMirrorOnDropInfo mirrorOnDropCommand() {
  ActionCmdMirrorOnDropInfo cmd;
  cmd.keepIncomingSystemHeaders = true;
  cmd.ftmhBaseInfo = {
      .tmActionType = FtmhBaseInfo::tmActionSample, .asePresent = true, .pphType = FtmhBaseInfo::pphTypeWithTimestamp};
  cmd.pphBaseInfo = PphBaseInfo::forSnif(cmd.fheiSize, cmd.fheiType, cmd.snifQualifier, mirrorOnDropSnifCode);
  return cmd;
}

/// The shaper's period, in core clocks over 8, that admits at most `rate` packets a second, and the rate that this
/// achieves. The fastest period, 1, serves any rate beyond what the clock can shape.
std::pair<U32, U32> shaperOf(U32 clockHz, U32 rate, U16 maxRateLen) {
  QEL_ASSERT_AS(rate > 0, "pps > 0 && \"Invalid PPS configured\"");
  const U64 fastestShaped = (8 * U64{clockHz} - 1) / 7;
  const U64 largest = (U64{1} << maxRateLen) - 1;
  const U64 period =
      rate > fastestShaped ? 1 : std::min((8 * U64{clockHz} + (rate - 1) - 7 * U64{rate}) / rate, largest);
  const U32 divisor = static_cast<U32>((period + 7) / 8);
  return {static_cast<U32>(period), static_cast<U32>((U64{clockHz} - 1 + divisor) / divisor)};
}

}  // namespace

MirrorOnDropResourceMgrSm::MirrorOnDropResourceMgrSm(Inputs inputs) : in_(std::move(inputs)) {
  watch(in_.tmMapping->portMapVersion, &MirrorOnDropResourceMgrSm::handleTmPortMapVersion);
  watch(in_.mirrorOnDropConfig->enabled, &MirrorOnDropResourceMgrSm::handleEnabled);
  watch(in_.mirrorOnDropHwConfig->shaperRate, &MirrorOnDropResourceMgrSm::programMirrorOnDrop);
  watch(in_.mirrorOnDropHwConfig->shaperBurst, &MirrorOnDropResourceMgrSm::programMirrorOnDrop);
  watch(in_.attachedCoprocessor->fapmask, &MirrorOnDropResourceMgrSm::handleCoprocessor);
  handleInitialized();
}

void MirrorOnDropResourceMgrSm::handleInitialized() {
  TRACE(8, "MirrorOnDropResourceMgrSm::handleInitialized");
  mirrorOnDropActionsIs(actionsName)->actionCmdIs(mirrorOnDropCommand());
  mirrorOnDropSnifSysHeaderInfoTableIs(snifSysHeaderInfoTableName, appIdMirroring, in_.duveStatus,
                                       mirrorOnDropActions());
  rewriteHwTables();
}

void MirrorOnDropResourceMgrSm::handlePortMapVersion() {
  TRACE(8, "MirrorOnDropResourceMgrSm::handlePortMapVersion");
  rewriteHwTables();
}

void MirrorOnDropResourceMgrSm::handleEnabled() {
  TRACE(8, "enabled {}", in_.mirrorOnDropConfig->enabled());
  rewriteHwTables();
}

void MirrorOnDropResourceMgrSm::handleCoprocessor() {
  TRACE(8, "MirrorOnDropResourceMgrSm::handleCoprocessor");
  rewriteHwTables();
}

void MirrorOnDropResourceMgrSm::handleTmPortMapVersion() {
  TRACE(9, "version {} valid {}", in_.tmMapping->portMapVersion(), in_.tmMapping->valid());
  if (in_.tmMapping->valid()) {
    programMirrorOnDrop();
  }
}

void MirrorOnDropResourceMgrSm::rewriteHwTables() {
  TRACE(8, "MirrorOnDropResourceMgrSm::rewriteHwTables");
  programMirrorOnDrop();
  programActionCmdMirrorOnDropInfo();
}

void MirrorOnDropResourceMgrSm::programMirrorOnDrop() {
  const bool rateSet = in_.mirrorOnDropHwConfig->shaperRate() != 0;
  const bool enabled = in_.mirrorOnDropConfig->enabled() && rateSet;
  TRACE(8, "enabled {} shaper rate {}", in_.mirrorOnDropConfig->enabled(), rateSet);
  const Batch cmds = SchanAccel::schanCmdsFactory();
  programMirrorOnDropSettings(cmds, enabled);
  programMirrorOnDropActions(cmds, enabled);
  programMirrorOnDropDropReasonMask(cmds, enabled);
  cmdBatchEnqHelper(in_.cmdRingHelper->writeCmdRingConfig(), cmds);
}

bool MirrorOnDropResourceMgrSm::programmable(FapId fapId, bool enabled) const {
  const Status& status = *in_.duveStatus;
  if (!coprocessorServes(in_.attachedCoprocessor.get(), fapId)) {
    TRACE(8, "fapId {} does not have an attached coprocessor", fapId);
    return false;
  }
  const std::optional<FapRevision> revision = status.fapRevision.get(fapId);
  if (!revision) {
    TRACE(8, "fapId {} has no revision", fapId);
    return false;
  }
  // A first-generation FAP has no mirror-reject block at all.
  if (!CgmMirrorRjctSettings::chipTypeVariantValid(revision->chipType(), 0)) {
    TRACE(8, "fapId {} of chip type {} has no mirror-reject settings", fapId, revision->chipType());
    return false;
  }
  if (enabled && !status.coreClockFreqKhz.get(fapId)) {
    TRACE(8, "fapId {} has no core clock frequency", fapId);
    return false;
  }
  return true;
}

void MirrorOnDropResourceMgrSm::programMirrorOnDropSettings(const Batch& cmds, bool enabled) {
  const HwFlowTracking::Config& hwConfig = *in_.mirrorOnDropHwConfig;
  const U32 rate = hwConfig.shaperRate();
  TRACE(9, "configured rate {} burst {}", rate, hwConfig.shaperBurst());
  const U8 burst = !enabled                      ? defaultMaxBurst
                   : hwConfig.shaperBurst() == 0 ? minConfiguredBurst
                                                 : static_cast<U8>(std::min<U32>(hwConfig.shaperBurst(), maxBurst));
  U32 maxPps = 0;
  bool programmed = false;
  const Status& status = *in_.duveStatus;
  for (const auto& [name, fapId] : status.fapId) {
    if (!programmable(fapId, enabled)) {
      continue;
    }
    CgmMirrorRjctSettingsValues settings{.globalRejectTimer = defaultRejectTimer,
                                         .voqRejectTimer = defaultRejectTimer,
                                         .vsqRejectTimer = defaultRejectTimer,
                                         .maxBurst = burst};
    if (enabled) {
      const ChipType chipType = status.fapRevision(fapId).chipType();
      const CgmMirrorRjctSettings::WithStorage image(chipType);
      const U16 maxRateLen = image.mirrorRjctMaxRateLen();
      QEL_ASSERT_AS(maxRateLen <= 32, "maxRateFieldLen <= 32");
      const U32 clockHz = status.coreClockFreqKhz(fapId) * 1000;
      const auto [maxRate, achieved] = shaperOf(clockHz, rate, maxRateLen);
      settings.maxRate = maxRate;
      settings.reasonType = 1;
      maxPps = std::max(maxPps, achieved);
    }
    TRACE(9, "fapId {} rejectTimer {} reasonType {} maxRate {} maxBurst {}", fapId, defaultRejectTimer,
          settings.reasonType, settings.maxRate, burst);
    cmds->cmdEnq(cgmMirrorRjctSettingsWriteCmdFactory(oneFap(fapId), in_.duveStatus, settings));
    programmed = true;
  }
  DropExport::DropExportHwAgentStatus& published = *in_.mirrorOnDropHwAgentStatus;
  if (programmed && enabled) {
    published.pbStatusIs(FlowTracking::PacketBuffer::Status::programmed);
    published.pbShaperRateIs(maxPps);
    published.pbShaperBurstIs(burst);
  } else {
    published.pbStatusIs(std::nullopt);
    published.pbShaperRateIs(std::nullopt);
    published.pbShaperBurstIs(std::nullopt);
  }
  TRACE(9, "enabled {} programmed {} max PPS rate programmed {} burst programmed {}", enabled, programmed, maxPps,
        burst);
}

void MirrorOnDropResourceMgrSm::programMirrorOnDropActions(const Batch& cmds, bool enabled) {
  const DuveTm::TmMapping& tm = *in_.tmMapping;
  const DuveTm::PortTmMap entry = tm.portTmMap(SystemPhyPortId(mirrorOnDropSystemPort));
  CgmMirrorRjctAction action;
  if (enabled && tm.valid() && entry != DuveTm::PortTmMap()) {
    action = {.voqId = entry.voq,
              .cmd = mirrorOnDropCmd,
              .cudType = static_cast<U8>(CgmMirrorRjctCudType::mirrorOnDrop),
              .actionType = mirrorOnDropActionType,
              .itppDelta = mirrorOnDropActions()->actionCmd().headerSize,
              .tcOverwrite = true,
              .inPpPort = static_cast<U8>(entry.inPpPort),
              .inPpPortOverwrite = true,
              .dpOverwrite = true,
              .ppAdmitProfileOverwrite = true,
              .stVsqPtrOverwrite = true,
              .nwkHeaderTruncateSizeOverwrite = true,
              .nwkHeaderAppendSizePtrOverwrite = true,
              .egrDpOverwrite = true};
  }
  TRACE(9,
        "voqId {} cmd {} cudType {} actionType {} itppDelta {} tc {} tcOverwrite {} inPpPort {} inPpPortOverwrite {} "
        "dp {} dpOverwrite {} ppAdmitProfile {} ppAdmitProfileOverwrite {} stVsqPtr {} stVsqPtrOverwrite {} "
        "nwkHeaderTruncateSize {} nwkHeaderTruncateSizeOverwrite {} nwkHeaderAppendSizePtr {} "
        "nwkHeaderAppendSizePtrOverwrite {} egrDp {} egrDpOverwrite {}",
        action.voqId, action.cmd, action.cudType, action.actionType, action.itppDelta, action.tc, action.tcOverwrite,
        action.inPpPort, action.inPpPortOverwrite, action.dp, action.dpOverwrite, action.ppAdmitProfile,
        action.ppAdmitProfileOverwrite, action.stVsqPtr, action.stVsqPtrOverwrite, action.nwkHeaderTruncateSize,
        action.nwkHeaderTruncateSizeOverwrite, action.nwkHeaderAppendSizePtr, action.nwkHeaderAppendSizePtrOverwrite,
        action.egrDp, action.egrDpOverwrite);
  cmds->cmdEnq(cgmMirrorRjctActionRegisterWriteCmdFactory(Fapmask::allFaps(), in_.duveStatus, action));
  for (U8 profile = 0; profile < numProfiles; ++profile) {
    cmds->cmdEnq(cgmMirrorRjctActionTableWriteCmdFactory(Fapmask::allFaps(), in_.duveStatus, profile, action));
  }
}

void MirrorOnDropResourceMgrSm::programMirrorOnDropDropReasonMask(const Batch& cmds, bool enabled) {
  TRACE(8, "enabled {}", enabled);
  const Status& status = *in_.duveStatus;
  for (const auto& [name, fapId] : status.fapId) {
    if (!programmable(fapId, enabled)) {
      continue;
    }
    const CgmMirrorRjctDropReasonGroups groups =
        enabled ? CgmMirrorRjctDropReasonGroups::generateMapping(status.fapRevision(fapId))
                : CgmMirrorRjctDropReasonGroups();
    cmds->cmdEnq(cgmMirrorRjctReasonMaskWriteCmdFactory(oneFap(fapId), in_.duveStatus, groups));
  }
}

void MirrorOnDropResourceMgrSm::programActionCmdMirrorOnDropInfo() {
  TRACE(8, "MirrorOnDropResourceMgrSm::programActionCmdMirrorOnDropInfo");
  const ActionCmdMirrorOnDropConfig config{in_.duveStatus, mirrorOnDropActions()->actionCmd(),
                                           mirrorOnDropSnifSysHeaderInfoTable()};
  config.writeHw(in_.cmdRingHelper->writeCmdRingConfig(), Fapmask::allFaps());
}

}  // namespace Hardware::Duve::Mivo
