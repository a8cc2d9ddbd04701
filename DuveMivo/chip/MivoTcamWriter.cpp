#include "DuveMivo/chip/MivoTcamWriter.h"

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/VazaVivoInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "platform/framework/Zephlog.h"

QEL_TRACE_FACILITY("MivoTcamWriter");

namespace Hardware::Duve::Mivo {
namespace {

using VazaVivo::Database;
using VazaVivo::DbKeySize;

void traceShadowUpdated(SystemTcamId tcamId, U16 bank, U32 entryOffset, bool valid, DbKeySize keySize) {
  TRACE(5, "Updated for tcamId: {}, bank: {}, entryOffset: {}, valid: {}, dbKeySize: {}", tcamId, bank, entryOffset,
        valid, keySize);
  ZTRACE(5, "Updated TcamHwShadow; tcamId: {} , bank: {} , entryOffset: {} , valid: {} , dbKeySize: {}", tcamId, bank,
         entryOffset, valid, keySize);
}

}  // namespace

TcamWriter::TcamWriter(Pelto::Ptr<const DuveMivoCommonData> smcd, Pelto::Ptr<DbData> dbData,
                       Pelto::Ptr<SharedHwShadow> sharedHwShadow, Pelto::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig)
    : smcd_(std::move(smcd)),
      dbData_(std::move(dbData)),
      sharedHwShadow_(std::move(sharedHwShadow)),
      cmdRingConfig_(std::move(cmdRingConfig)) {}

void TcamWriter::updateHwShadowTcam(const ZavaRurera::TcamHwEntry& tcamKey, U16 bank, SystemTcamId tcamId,
                                    Database dbType, U32 entryOffset) {
  TRACE(8, "");
  const auto dbInfo = dbInfoFor(__func__, tcamId, dbType);
  if (!dbInfo) {
    return;
  }
  for (U16 half = 0; half < banksPerEntry(dbInfo->keySize()); ++half) {
    WideTcamEntry wide;
    NarrowTcamEntry narrow;
    const U32 firstByte = half * keyBytesPerBank;
    ZavaRurera::doProgramSingleEntry(wide, &narrow, tcamKey.key() + firstByte, tcamKey.mask() + firstByte,
                                     keyBytesPerBank, tcamKey.valid(), dbInfo->keySize());
    sharedHwShadow_->bankHwIs(tcamId, bank + half, entryOffset, wide, &narrow);
  }
  traceShadowUpdated(tcamId, bank, entryOffset, tcamKey.valid(), dbInfo->keySize());
}

void TcamWriter::updateHwShadowTcamAction(const ZavaRurera::TcamHwAction& tcamAction, U16 bank, SystemTcamId tcamId,
                                          Database dbType, U32 entryOffset, bool valid) {
  TRACE(8, "");
  const auto dbInfo = dbInfoFor(__func__, tcamId, dbType);
  if (!dbInfo) {
    return;
  }
  TcamActionWords words;
  words.fill(invalidActionWord);
  if (valid) {
    words = tcamAction.buildAction(*smcd_->duveSystemStatus(), tcamId);
  }
  for (U16 word = 0; word < actionBanksPerEntry(dbInfo->keySize()); ++word) {
    sharedHwShadow_->actionBankHwIs(tcamId, firstActionBank(bank) + word, entryOffset, &words[word], 1);
  }
  traceShadowUpdated(tcamId, bank, entryOffset, valid, dbInfo->keySize());
}

void TcamWriter::updateHwTcamEntries(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId, Database dbType,
                                     U32 entryOffset, U32 nofEntries) {
  TRACE(8, "");
  const auto dbInfo = dbInfoFor(__func__, tcamId, dbType);
  if (!dbInfo) {
    return;
  }
  const RuviVO::FapTcam& fapTcam = RuviVO::VazaVivoInterface::tcamIface()->getFapTcamByDbType(tcamId, *dbInfo);
  const auto cmds = ZavaRurera::tcamBulkCmdsFactory();
  for (U16 half = 0; half < banksPerEntry(dbInfo->keySize()); ++half) {
    fapTcam.bulkWriteEntries(*cmds, entryBlock.bank + half, entryOffset, nofEntries);
  }
  Duve::cmdBatchEnqHelper(cmdRingConfig_, cmds);
  traceEnqueued(tcamId, {entryBlock.bank, entryOffset, nofEntries}, dbInfo->keySize());
}

void TcamWriter::updateHwTcamActionEntries(const RuviVO::EntryBlock& entryBlock, SystemTcamId tcamId, Database dbType,
                                           U32 entryOffset, U32 nofEntries, bool valid, bool lastBlock) {
  TRACE(8, "");
  const auto dbInfo = dbInfoFor(__func__, tcamId, dbType);
  if (!dbInfo) {
    return;
  }
  const RuviVO::FapTcam& fapTcam = RuviVO::VazaVivoInterface::tcamIface()->getFapTcamByDbType(tcamId, *dbInfo);
  const auto cmds = ZavaRurera::tcamBulkCmdsFactory();
  const U16 last = actionBanksPerEntry(dbInfo->keySize()) - 1;
  for (U16 step = 0; step <= last; ++step) {
    const U16 actionBank = firstActionBank(entryBlock.bank) + (lastBlock ? last - step : step);
    const U64 dmaAddress = sharedHwShadow_->getDmaAddress(fapTcam.actionLocation(actionBank, entryOffset));
    fapTcam.bulkWriteActions(*cmds, dmaAddress, actionBank, entryOffset, nofEntries, valid && step == last, lastBlock);
  }
  Duve::cmdBatchEnqHelper(cmdRingConfig_, cmds);
  traceEnqueued(tcamId, {entryBlock.bank, entryOffset, nofEntries}, dbInfo->keySize(),
                Qel::format(" , valid: {} , lastBlock: {}", valid, lastBlock));
}

Pelto::Ptr<const VazaVivo::TcamDbInfo> TcamWriter::dbInfoFor(std::string_view operation, SystemTcamId tcamId,
                                                             Database dbType) const {
  const FapId fapId = systemTcamIdToFapId(*smcd_->duveSystemStatus(), tcamId);
  auto dbInfo = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(dbType, fapId);
  if (!dbInfo) {
    BOTH_TRACE(1, "{}:Error: dbInfo not found for dbType: {} on fapId: {}", operation, dbType, fapId);
  }
  return dbInfo;
}

void TcamWriter::traceEnqueued(SystemTcamId tcamId, const RuviVO::EntryBlock& range, DbKeySize keySize,
                               std::string_view flags) const {
  const std::size_t batches = cmdRingConfig_->cmdBatch().size();
  const U64 version = cmdRingConfig_->enqueueVersion();
  TRACE(5,
        "Enqueuing TcamEntry commands; tcamId: {}, offset: {}, bank: {}, numEntries: {}, dbKeySize: {}, "
        "num cmdBatches: {}, version num: {}",
        tcamId, range.offset, range.bank, range.nofEntries, keySize, batches, version);
  ZTRACE(5,
         " Enqueuing TcamEntry commands;  tcamId: {} , offset: {} , bank: {} , numEntries: {} , dbKeySize: {}{}"
         " , num cmdBatches: {} , version num: {}",
         tcamId, range.offset, range.bank, range.nofEntries, keySize, flags, batches, version);
}

}  // namespace Hardware::Duve::Mivo
