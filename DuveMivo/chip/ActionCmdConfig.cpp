/*
 * Turns stored action commands into chip writes by collecting them in a fresh batch and handing it
 * to the command ring as the last step, so an exception on the way leaves the ring untouched. A
 * code map entry leads from a packet's code to a profile, and the profile consists of an action
 * entry, a system header entry and a probability, all addressed by sniff type and profile number.
 * Blanking takes the same path as filling, with table objects that set no fields. sFlow, CLB and
 * mirror-on-drop share the sample type, so their profile numbers must differ, or the last writer
 * replaces the other's entries.
 */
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

// Fits a config that has both tables; mirror-on-drop has no action table and writes its system
// header entry itself.
template <class Config>
void addProfileEntries(const Batch& batch, const Config& config, const SnifActionIndex& index) {
  config.snifActionTable->writeCmds(batch, index.tableIndex(), index.fapmask);
  config.snifSysHeaderInfoTable->writeCmds(batch, index.tableIndex(), index.fapmask);
}

/// Entries that nothing fills: the zeros of a chip that no agent wrote.
class BlankSnifActionHwTable final : public SnifActionHwTable {
 public:
  using SnifActionHwTable::SnifActionHwTable;
  // No field is set, so the entry is blank only if the buffer comes in zeroed.
  void setSnifActionFields(U8*, ChipType, U32, const SnifActionIndex&) const override {}
};

class BlankSnifSysHeaderInfoHwTable final : public SnifSysHeaderInfoHwTable {
 public:
  using SnifSysHeaderInfoHwTable::SnifSysHeaderInfoHwTable;
  void setSnifSysHeaderInfoFields(U8*, ChipType, U32, const SnifActionIndex&, U8) const override {}
};

/// The profile's two entries and its probability, as a chip holds them that no agent wrote.
void addBlankProfile(const Batch& batch, const Pelto::Ptr<const Status>& duveStatus, const SnifActionIndex& index) {
  // The table is a temporary that is gone after this statement, so the commands it leaves in the
  // batch must not refer back to it.
  BlankSnifActionHwTable("BlankSnifActionHwTable", appIdMirroring, duveStatus)
      .writeCmds(batch, index.tableIndex(), index.fapmask);
  BlankSnifSysHeaderInfoHwTable("BlankSnifSysHeaderInfoHwTable", appIdMirroring, duveStatus)
      .writeCmds(batch, index.tableIndex(), index.fapmask);
  batch->cmdEnq(ihbSnifActProfileWriteCmdFactory(index.fapmask, duveStatus, index.snifType, index.snifProfile, 0));
}

// Shared by the full write and the rate change, so that both address the same profile on the same
// FAPs.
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
  // The register is built from the whole set of sessions, not from this profile: a caller that
  // clears the flag leaves its old value in place until it writes the register itself.
  if (withTxMirrorActions) {
    batch->cmdEnq(txMirrorActionWriteCmdFactory(fapMask, duveStatus, txGreSessions));
  }
  addProfileEntries(batch, *this, {snifTypeMirror_, cmd.mirrorProfile, fapMask});
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdSflowConfig::writeAllHw(const Ring& ring) const {
  TRACE(8, "ActionCmdSflowConfig");
  const ActionCmdSflowInfo& cmd = actionCmdSflowInfo;
  // The profile number must fit before anything is enqueued: 31 is written, while 32 throws and
  // the ring gets nothing.
  const SnifProfile profile(cmd.statisticsCmd);
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(
      ippdStatSampleCodeToCmdWriteCmdFactory(cmd.cmdMaskSflowConfig, duveStatus, cmd.statisticsCode, profile));
  addProfileEntries(batch, *this, {snifTypeSample_, profile, cmd.cmdMaskSflowConfig});
  batch->cmdEnq(sflowProbabilityCmd(*this));
  cmdBatchEnqHelper(ring, batch);
}

// The code map and the two entries stay as the chip holds them, so this is enough only after
// `writeAllHw` has written the profile.
void ActionCmdSflowConfig::writeOnlyProbability(const Ring& ring) const {
  TRACE(8, "ActionCmdSflowConfig");
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(sflowProbabilityCmd(*this));
  cmdBatchEnqHelper(ring, batch);
}

void ActionCmdSflowConfig::writeBlank(const Ring& ring) const {
  TRACE(8, "ActionCmdSflowConfig");
  const ActionCmdSflowInfo& cmd = actionCmdSflowInfo;
  const SnifActionIndex index{snifTypeSample_, SnifProfile(cmd.statisticsCmd), cmd.cmdMaskSflowConfig};
  const Batch batch = SchanAccel::schanCmdsFactory();
  // With code 5 and profile 3, map entry 5 goes back to profile 0 and profile 3 is blanked. Ports
  // that still give code 5 then follow profile 0, which must itself copy nothing.
  batch->cmdEnq(ippdStatSampleCodeToCmdWriteCmdFactory(cmd.cmdMaskSflowConfig, duveStatus, cmd.statisticsCode, 0));
  addBlankProfile(batch, duveStatus, index);
  cmdBatchEnqHelper(ring, batch);
}

void writeUnsniffedCodes(const Ring& ring, const Pelto::Ptr<const Status>& duveStatus, const Fapmask& fapMask) {
  TRACE(8, "writeUnsniffedCodes");
  const Batch batch = SchanAccel::schanCmdsFactory();
  batch->cmdEnq(snoopCodeToCmdWriteCmdFactory(fapMask, duveStatus, 0, 0));
  batch->cmdEnq(ippdStatSampleCodeToCmdWriteCmdFactory(fapMask, duveStatus, 0, 0));
  // This wipes whatever profile 0 of these types held, so a feature that kept its profile there
  // would have to write it again afterwards.
  for (const SnifType type : {snifTypeSnoop_, snifTypeMirror_, snifTypeSample_}) {
    addBlankProfile(batch, duveStatus, {type, SnifProfile(0), fapMask});
  }
  cmdBatchEnqHelper(ring, batch);
}

void writeUnsnoopedTrapCodes(const Ring& ring, const Pelto::Ptr<const Status>& duveStatus, const Fapmask& fapMask,
                             std::initializer_list<U16> trapCodes) {
  TRACE(8, "writeUnsnoopedTrapCodes");
  const Batch batch = SchanAccel::schanCmdsFactory();
  // Profile 0 itself is not written here, so the codes are silent only while it is blank. An empty
  // list still enqueues a batch, with no commands in it.
  for (const U16 trapCode : trapCodes) {
    batch->cmdEnq(snoopCodeToCmdWriteCmdFactory(fapMask, duveStatus, trapCode, 0));
  }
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
  // Two masks are in play: a FAP in `fapMask` alone gets entries that this call makes no code
  // select, and one in the command's mask alone gets the code and probability without the entries.
  // Callers should pass masks that agree.
  batch->cmdEnq(ippdStatSampleCodeToCmdWriteCmdFactory(cmd.cmdMaskClbConfig, duveStatus, cmd.snifCode, clbSnifProfile));
  addProfileEntries(batch, *this, {snifTypeSample_, clbSnifProfile, fapMask});
  batch->cmdEnq(
      ihbSnifActProfileWriteCmdFactory(cmd.cmdMaskClbConfig, duveStatus, snifTypeSample_, clbSnifProfile, cmd.prob));
  cmdBatchEnqHelper(ring, batch);
}

}  // namespace Hardware::Duve::Mivo
