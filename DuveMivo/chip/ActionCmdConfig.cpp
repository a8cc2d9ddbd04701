#include "DuveMivo/chip/ActionCmdConfig.h"

#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/WriteCmds.h"

QEL_TRACE_FACILITY("MivoActionCmdTypes");

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;
using Batch = Pelto::Ptr<SchanAccel::SchanCmds>;
using Ring = Pelto::Ptr<SchanAccel::CmdRingConfig>;

template <class Config>
void addProfileEntries(const Batch& batch, const Config& config, const SnifActionIndex& index) {
  config.snifActionTable->writeCmds(batch, index.tableIndex(), index.fapmask);
  config.snifSysHeaderInfoTable->writeCmds(batch, index.tableIndex(), index.fapmask);
}

CmdPtr sflowProbabilityCmd(const ActionCmdSflowConfig& config) {
  const ActionCmdSflowInfo& cmd = config.actionCmdSflowInfo;
  return ihbSnifActProfileWriteCmdFactory(cmd.cmdMaskSflowConfig, config.duveStatus, snifTypeSample_,
                                          SnifProfile(cmd.statisticsCmd), cmd.prob);
}

}  // namespace

void ActionCmdMirrorConfig::writeHw(const Ring& ring, const Fapmask& fapMask) const {
  TRACE(8, "ActionCmdMirrorConfig");
  const ActionCmdMirrorInfo& cmd = actionCmdMirrorInfo;
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(ihbSnifActProfileWriteCmdFactory(fapMask, duveStatus, snifTypeMirror_, cmd.mirrorProfile, cmd.prob));
  if (withTxMirrorActions) {
    batch->cmdEnq(txMirrorActionWriteCmdFactory(fapMask, duveStatus, txGreSessions));
  }
  addProfileEntries(batch, *this, {snifTypeMirror_, cmd.mirrorProfile, fapMask});
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdSflowConfig::writeAllHw(const Ring& ring) const {
  TRACE(8, "ActionCmdSflowConfig");
  const ActionCmdSflowInfo& cmd = actionCmdSflowInfo;
  const SnifProfile profile(cmd.statisticsCmd);
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(
      ippdStatSampleCodeToCmdWriteCmdFactory(cmd.cmdMaskSflowConfig, duveStatus, cmd.statisticsCode, profile));
  addProfileEntries(batch, *this, {snifTypeSample_, profile, cmd.cmdMaskSflowConfig});
  batch->cmdEnq(sflowProbabilityCmd(*this));
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdSflowConfig::writeOnlyProbability(const Ring& ring) const {
  TRACE(8, "ActionCmdSflowConfig");
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(sflowProbabilityCmd(*this));
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdMirrorOnDropConfig::writeHw(const Ring& ring, const Fapmask& fapMask) const {
  TRACE(8, "ActionCmdMirrorOnDropConfig");
  const SnifActionIndex index{snifTypeSample_, mirrorOnDropSnifProfile, fapMask};
  const Batch batch = SchanAccel::schanCmdsFactory();
  snifSysHeaderInfoTable->writeCmds(batch, index.tableIndex(), fapMask);
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdClbConfig::writeHw(const Ring& ring, const Fapmask& fapMask) const {
  TRACE(8, "ActionCmdClbConfig");
  const ActionCmdClbInfo& cmd = actionCmdClbInfo;
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(ippdStatSampleCodeToCmdWriteCmdFactory(cmd.cmdMaskClbConfig, duveStatus, cmd.snifCode, clbSnifProfile));
  addProfileEntries(batch, *this, {snifTypeSample_, clbSnifProfile, fapMask});
  batch->cmdEnq(
      ihbSnifActProfileWriteCmdFactory(cmd.cmdMaskClbConfig, duveStatus, snifTypeSample_, clbSnifProfile, cmd.prob));
  cmdBatchEnqHelper(ring, batch);
}

}  // namespace Hardware::Duve::Mivo
