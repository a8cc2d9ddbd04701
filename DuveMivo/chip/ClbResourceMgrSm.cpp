/*
 * Builds one fixed sample command at construction, stores it in an entity that both sniff tables
 * read, and writes the profile through `ActionCmdClbConfig`. Later requests, a port map change
 * among them, send the same stored command again without rebuilding it.
 */
#include "DuveMivo/chip/ClbResourceMgrSm.h"

#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "platform/duve/MirrorPorts.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("ClbResourceMgrSm");

namespace Hardware::Duve::Mivo {
namespace {

ActionCmdClbInfo clbCommand(Pelto::Ptr<const FapRevMajorList> fapRevMajorList) {
  ActionCmdClbInfo cmd(std::move(fapRevMajorList));
  cmd.cropEnable = true;
  cmd.prob = 1;
  cmd.destinationId = DestinationId(DestinationId::idTypeSnoopSysPort, cpuSystemPort);
  // The two header infos take their values from fields of `cmd` as they stand here, so a change to
  // the traffic class, the sniff code or the FHEI fields must come before these lines.
  cmd.ftmhBaseInfo = {.tmActionType = FtmhBaseInfo::tmActionSample,
                      .trafficClass = static_cast<U8>(cmd.tcValue),
                      .trafficClassValid = cmd.tcEnable,
                      .asePresent = true,
                      .pphType = FtmhBaseInfo::pphTypeWithTimestamp};
  cmd.pphBaseInfo = PphBaseInfo::forSnif(cmd.fheiSize, cmd.fheiType, cmd.snifQualifier, cmd.snifCode);
  cmd.cmdMaskClbConfig = SchanAccel::Fapmask::allFaps();
  return cmd;
}

}  // namespace

ClbResourceMgrSm::ClbResourceMgrSm(Pelto::Ptr<const FapRevMajorList> fapRevMajorList,
                                   Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<DuveMivoCmdRingHelper> cmdRingHelper)
    : fapRevMajorList_(std::move(fapRevMajorList)),
      duveStatus_(std::move(duveStatus)),
      cmdRingHelper_(std::move(cmdRingHelper)) {
  handleInitialized();
}

void ClbResourceMgrSm::handleInitialized() {
  TRACE(8, "ClbResourceMgrSm");
  // The command is stored first because the tables look it up in this entity when they write;
  // programming comes last, as it needs all three slots filled.
  clbActionsIs("ClbActions")->actionCmdIs(clbCommand(fapRevMajorList_));
  clbSnifActionTableIs("ClbSnifActionHwTable", appIdMirroring, duveStatus_, clbActions());
  clbSnifSysHeaderInfoTableIs("ClbSnifSysHeaderInfoTable", appIdMirroring, duveStatus_, clbActions());
  doProgramActionCmds();
}

void ClbResourceMgrSm::doProgramActionCmds() {
  TRACE(8, "ClbResourceMgrSm");
  // Nothing is queued for later: the command and tables stay ready, and the profile reaches the
  // chips at the next call that finds a ring.
  if (!cmdRingHelper_ || !cmdRingHelper_->writeCmdRingConfig()) {
    TRACE(0, "No command ring: the CLB profile is not written");
    return;
  }
  const ActionCmdClbConfig config{duveStatus_, clbActions()->actionCmd(), clbSnifActionTable(),
                                  clbSnifSysHeaderInfoTable()};
  config.writeHw(cmdRingHelper_->writeCmdRingConfig(), SchanAccel::Fapmask::allFaps());
}

void ClbResourceMgrSm::handlePortMapVersion() {
  TRACE(8, "ClbResourceMgrSm");
  doProgramActionCmds();
}

}  // namespace Hardware::Duve::Mivo
