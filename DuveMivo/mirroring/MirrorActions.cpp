#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoCmdRingHelper.h"
#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/chip/MirrorInitConfig.h"
#include "DuveMivo/chip/SflowTypes.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/mirroring/TxMirroringResourceMgr.h"
#include "platform/duve/CmdRing.h"
#include "platform/duve/CoprocessorFaps.h"
#include "platform/entities/DuveStatus.h"
#include "platform/framework/Trace.h"

// The action command of each profile, and what puts all of mirroring into the chips again.

QEL_TRACE_FACILITY("MirroringResourceMgrSm");

namespace Hardware::Duve::Mivo {

using SchanAccel::Fapmask;

const Pelto::Ptr<MirrorActionCmds>& MirroringResourceMgrSm::mirrorActionsIs(const Pelto::String& name) {
  if (mirrorActions_ && mirrorActions_->name() == name) {
    return mirrorActions_;
  }
  mirrorActionsDel();
  mirrorActions_ = std::make_shared<MirrorActionCmds>(name);
  mirrorActionsReactor_ = std::make_shared<Qel::Reactor>();
  mirrorActionsReactor_->follow(*this);
  mirrorActionsReactor_->watch(mirrorActions_->actionCmd,
                               [this](SnifProfile profile) { programActionCmdMirrorInfo(profile); });
  return mirrorActions_;
}

Pelto::Ptr<MirrorActionCmds> MirroringResourceMgrSm::mirrorActionsDel() {
  mirrorActionsReactor_.reset();
  return std::exchange(mirrorActions_, nullptr);
}

void MirroringResourceMgrSm::setMirrorDestination(U8 profile, Vorin::IntfId destIntf, const DestinationId& dest,
                                                  U32 outlif) {
  TRACE(8, "MirroringResourceMgrSm::setMirrorDestination profile: {} destination: {} {} outlif: {}", profile,
        static_cast<U32>(dest.idType()), dest.destination(), outlif);
  const SnifProfile snifProfile(profile);
  ActionCmdMirrorInfo action;
  action.prob = 1;
  action.outlifValue = outlif;
  action.setTcDp(true);
  action.ftmhBaseInfo.tmActionType = FtmhBaseInfo::tmActionMirror;
  action.ftmhBaseInfo.mcidOrOutlif = outlif;
  action.ftmhBaseInfo.trafficClass = 0;
  action.ftmhBaseInfo.trafficClassValid = true;
  action.destinationId = dest;
  action.mirrorProfile = snifProfile;
  action.destIntf = destIntf;
  action.counterPtr0Enable = true;
  action.outboundProb = 0xFFFFFFFF;
  mirrorActions_->actionCmdIs(snifProfile, action);
}

ActionCmdMirrorInfo MirroringResourceMgrSm::getActionCmdMirrorOrDrop(SnifProfile profile) const {
  if (const auto stored = mirrorActions_->actionCmd.get(profile)) {
    TRACE(8, "MirroringResourceMgrSm::getActionCmdMirrorOrDrop mirrorProfile:{} destination: {} prob: {}", profile,
          stored->destinationId.destination(), stored->prob);
    return *stored;
  }
  ActionCmdMirrorInfo drop;
  drop.destinationId = DestinationId(DestinationId::idTypeDrop, DestinationId::destDrop);
  drop.mirrorProfile = profile;
  TRACE(8, "MirroringResourceMgrSm::getActionCmdMirrorOrDrop mirrorProfile:{} drop", profile);
  return drop;
}

void MirroringResourceMgrSm::setMirrorTruncation(U8 profile, bool truncate) {
  TRACE(8, "MirroringResourceMgrSm::setMirrorTruncation profile: {} truncate: {}", profile, truncate);
  const SnifProfile snifProfile(profile);
  ActionCmdMirrorInfo action = getActionCmdMirrorOrDrop(snifProfile);
  action.truncate = truncate;
  mirrorActions_->actionCmdIs(snifProfile, action);
}

void MirroringResourceMgrSm::doSetRxSampleRate(const Pelto::String& name, U32 rxSampleRate, int profile) {
  TRACE(8, "MirroringResourceMgrSm::doSetRxSampleRate session: {} profile: {} rate: {}", name, profile, rxSampleRate);
  const SnifProfile snifProfile(profile);
  const auto stored = mirrorActions_->actionCmd.get(snifProfile);
  if (!stored) {
    TRACE(8, "MirroringResourceMgrSm::doSetRxSampleRate Info for globalId:{} not created yet ", profile);
    return;
  }
  if (stored->prob != rxSampleRate) {
    ActionCmdMirrorInfo action = *stored;
    action.prob = rxSampleRate;
    mirrorActions_->actionCmdIs(snifProfile, action);
  }
}

void MirroringResourceMgrSm::programActionCmdMirrorInfo(SnifProfile profile) {
  TRACE(8, "MirroringResourceMgrSm::programActionCmdMirrorInfo: mirrorProfile:{}", profile);
  const ActionCmdMirrorInfo action = getActionCmdMirrorOrDrop(profile);
  writeActionCmd(action);
  if (const auto gre = txGreSession_.find(profile); gre != txGreSession_.end()) {
    // The copy is made of the action that the sniff table writes for the profile, as `handleTxGreSession` makes it: for
    // a session without a destination yet that is the default action, whose destination is none, not the drop.
    programTxGreSession(mirrorActions_->actionCmd(profile), SnifProfile(profile.value() + txGreProfileOffset),
                        gre->second);
  }
}

void MirroringResourceMgrSm::writeActionCmd(const ActionCmdMirrorInfo& action) {
  forEachCoprocessorFap(*in_.duveStatus, in_.attachedCoprocessor.get(), [&](FapId fap) {
    ActionCmdMirrorConfig{.duveStatus = in_.duveStatus,
                          .actionCmdMirrorInfo = action,
                          .snifActionTable = mirrorSnifActionTable_,
                          .snifSysHeaderInfoTable = mirrorSnifSysHeaderInfoTable_,
                          .txGreSessions = recycleAppendFtmhProfiles(fap),
                          .withTxMirrorActions = !txMirrorActionsAfter_}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig(), Fapmask::of(fap.value()));
  });
}

// Every session profile is reset, 15 included: a session that went while the agent was down must not keep its copies.
// The profile of a session that holds no action yet (one not created in the chips) is written as the drop action too:
// nothing else writes it to a FAP that came meanwhile, and a start writes it so. So is the GRE copy of each profile
// that no TX GRE session holds, as the copy's going leaves it: a rewrite then restores what run time left there.
// A FAP's TX mirror actions register is the same whichever profile's command goes with it: the pass writes it once on
// each FAP, after every profile, and not with each command. With it go code 0 of the snoop and sample code maps and
// profile 0 of each sniff type, where the ports that nothing copies lead: they hold what a chip that no agent wrote
// holds, and nothing else writes them again after a fault.
void MirroringResourceMgrSm::doProgramActionCmds() {
  TRACE(8, "MirroringResourceMgrSm::doProgramActionCmds");
  const bool outermost = !std::exchange(txMirrorActionsAfter_, true);
  std::set<U32> inUse;
  for (const auto& [name, session] : in_.mirroringHwConfig->session) {
    inUse.insert(session->id() + 1);
  }
  for (U8 profile = 1; profile <= lastSessionProfile; ++profile) {
    const SnifProfile snifProfile(profile);
    if (!inUse.contains(profile)) {
      mirrorActions_->actionCmdDel(snifProfile);
      programActionCmdMirrorInfo(snifProfile);
    } else if (!mirrorActions_->actionCmd.get(snifProfile)) {
      programActionCmdMirrorInfo(snifProfile);
    }
    const SnifProfile greCopy(profile + txGreProfileOffset);
    if (!txGreSession_.contains(snifProfile) && !mirrorActions_->actionCmd.get(greCopy)) {
      programActionCmdMirrorInfo(greCopy);
    }
  }
  for (const SnifProfile profile : mirrorActions_->actionCmd.keys()) {
    const ActionCmdMirrorInfo updated = updateActionCmdDestinationId(profile);
    mirrorActions_->actionCmdDel(profile);
    mirrorActions_->actionCmdIs(profile, updated);
  }
  if (outermost) {
    txMirrorActionsAfter_ = false;
    forEachCoprocessorFap(*in_.duveStatus, in_.attachedCoprocessor.get(), [&](FapId fap) {
      enqueueAlone(
          in_.cmdRingHelper->writeCmdRingConfig(),
          txMirrorActionWriteCmdFactory(Fapmask::of(fap.value()), in_.duveStatus, recycleAppendFtmhProfiles(fap)));
      writeUnsniffedCodes(in_.cmdRingHelper->writeCmdRingConfig(), in_.duveStatus, Fapmask::of(fap.value()));
    });
  }
}

// Only the channels of the FAPs that are initialised are dropped: the others' TX sources keep theirs.
void MirroringResourceMgrSm::mirrorHwInit(const Fapmask& fapmask) {
  TRACE(8, "MirroringResourceMgrSm::mirrorHwInit");
  setPortConfigForTxMirrorPorts(true);
  const auto& ireCtxtMapInfo = in_.txMirroringResourceMgr->ireCtxtMapInfo();
  for (const Vorin::IntfId intf : ireCtxtMapInfo->mirrChannelMap.keys()) {
    const FapId fap = in_.duveStatus->portMap(in_.duveStatus->systemPhyPortId(intf)).fapId;
    if (!fap.valid() || fapmask.has(fap.value())) {
      ireCtxtMapInfo->mirrChannelMapDel(intf);
    }
  }
  // A FAP that goes takes its chip with it.
  std::erase_if(recycledQueuePairs_,
                [&](const auto& entry) { return !in_.duveStatus->fapRevision.get(entry.first).has_value(); });
  std::set<FapId> initialised;
  for (const auto& [fap, revision] : in_.duveStatus->fapRevision) {
    if (!fapmask.has(fap.value())) {
      continue;
    }
    if (!fapHasCoprocessor(fap)) {
      // A port that comes to a FAP that was set up, while it has no coprocessor, may stand where an earlier agent led
      // queue pairs: those that it holds are led back once the FAP is set up again, if no port holds them then.
      if (const auto setUp = recycledQueuePairs_.find(fap); setUp != recycledQueuePairs_.end()) {
        setUp->second.merge(
            MirrorInitConfig{.duveStatus = in_.duveStatus, .tmMapping = in_.tmMapping}.queuePairsHeld(fap));
      }
      continue;
    }
    MirrorInitConfig{.duveStatus = in_.duveStatus,
                     .tmMapping = in_.tmMapping,
                     .ireCtxtMapInfo = ireCtxtMapInfo,
                     .txGreSessions = recycleAppendFtmhProfiles(fap),
                     .recycledQueuePairs = &recycledQueuePairs_}
        .writeHw(in_.cmdRingHelper->writeCmdRingConfig(), Fapmask::of(fap.value()));
    initialised.insert(fap);
  }
  // The entries of the ports whose channel changed go: their writers put them where the ports are now.
  in_.txMirroringResourceMgr->dropMovedIreCtxtRows(initialised);
  // The initialisation points each egress PMF profile at itself; the sessions that hold one need their map back.
  if (!in_.epmfMirrorInfo->epmfMirrorSessionInfo.empty()) {
    for (const auto& [name, fap] : in_.duveStatus->fapId) {
      if (fapmask.has(fap.value())) {
        writeEpmfPortMirrorConfigOnFap(fap);
      }
    }
  }
}

void MirroringResourceMgrSm::downloadTrapIdTable(const Fapmask& fapmask) {
  TRACE(8, "MirroringResourceMgrSm::downloadTrapIdTable fapmask: {}", fapmask);
  const auto batch = SchanAccel::schanCmdsFactory();
  trapTable_->writeCmds(batch, {DuveMivoTrapTable::mirrorMulticastTrapId, 0}, fapmask);
  trapTable_->writeCmds(batch, {DuveMivoTrapTable::rcyMirrorTrapId, 0}, fapmask);
  cmdBatchEnqHelper(in_.cmdRingHelper->writeCmdRingConfig(), batch);
}

// A FAP that is programmed for the first time has the ports that no source claims reset too.
void MirroringResourceMgrSm::rewriteHwTables() {
  TRACE(8, "MirroringResourceMgrSm::rewriteHwTables");
  mirrorHwInit(Fapmask::allFaps());
  doProgramActionCmds();
  followServedFaps();
  for (const auto& [intf, info] : std::map(rxWriteReq_)) {
    handleRxPortMirrorInfoWriteReq(intf);
  }
  for (const auto& [intf, info] : std::map(txWriteReq_)) {
    handleTxPortMirrorInfoWriteReq(intf);
  }
  // The requests write the TX profile map on their own FAPs only: a FAP that came back with none needs it too. With no
  // TX profile held the map is blank on every FAP already (giving a profile back clears it everywhere), and an idle
  // agent writes none.
  if (!in_.txMirrorInfo->txMirrorSessionInfo.empty()) {
    writeTxMirrorProfileMappingOnAllFaps();
  }
  downloadTrapIdTable(Fapmask::allFaps());
  resetUncoveredPortsOfNewFaps();
  programEpmfHardwareResourceAll();
}

void MirroringResourceMgrSm::handleCoprocessor() {
  TRACE(8, "MirroringResourceMgrSm::handleCoprocessor");
  rewriteHwTables();
}

void MirroringResourceMgrSm::handlePortMapVersion() {
  TRACE(8, "MirroringResourceMgrSm::handlePortMapVersion");
  rewriteHwTables();
}

}  // namespace Hardware::Duve::Mivo
