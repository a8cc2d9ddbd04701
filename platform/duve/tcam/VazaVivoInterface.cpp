/*
 * Turns ranges of TCAM entries into commands that make a chip fetch them from the DMA shadow.
 * `writeBanks` walks the TCAMs and banks, a `FapTcam` describes each range as a transfer, and
 * `TcamBulkWriteCmd` later writes that transfer into the message for the chip. The commands carry
 * addresses and not contents, so the shadow must hold the entries before they run. The interface
 * needs its shadow, status and ring set before banks are rewritten.
 */
#include "platform/duve/tcam/VazaVivoInterface.h"

#include "platform/duve/StatusQueries.h"
#include "platform/duve/tcam/DbBankMap.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Process.h"

namespace Hardware::Duve::ZavaRurera {

TcamBulkWriteCmd::TcamBulkWriteCmd(const Pelto::Ptr<const Status>& duveStatus, const Transfer& transfer)
    : ZoreRavurIdorav(SchanAccel::Fapmask::of(systemTcamIdToFapId(*duveStatus, transfer.first.tcamId)), duveStatus),
      transfer_(transfer) {
  // A transfer must end within its bank. The sum is widened to 64 bits so that a huge count cannot
  // wrap and pass.
  QEL_ASSERT(U64{transfer.first.offset} + transfer.nofEntries <= VazaVivo::entriesPerBank);
  coreInfoIs(localCoreIdToCoreInfo(systemTcamIdToLocalCoreId(*duveStatus, transfer.first.tcamId)));
}

FapMaskTypeList TcamBulkWriteCmd::fapMaskTypesList() const {
  return fapMaskTypeListFactory({duveStatus()->fapRevision(fapmask().firstFapId()).revMajor()});
}

void TcamBulkWriteCmd::fillSchanCmdlet(SchanAccel::schan_xmsg_user_* msg, const FapRevision&, U8 coreId) const {
  const SharedHwShadow::Location& first = transfer_.first;
  const AsicUtils::SchanAddress address = tcamSchanAddress(coreId, first.memory, first.bank, first.offset);
  fillCmdletHeader(msg, SchanAccel::opcodeBulkWrite, address.accType, address.dstBlk, 0);
  msg->word[msg->addressWord] = address.schanAddr;
  // An entry has 44 bytes in key memory and 4 in action memory, so one kind of command serves
  // both.
  msg->bulkTransferIs(transfer_.dmaAddress, entryBytes(first.memory), transfer_.nofEntries);
}

}  // namespace Hardware::Duve::ZavaRurera

namespace Hardware::Duve::RuviVO {

using SchanAccel::SchanCmds;
using VazaVivo::entriesPerBank;

void FapTcam::bulkWriteEntries(SchanCmds& cmds, U16 bank, U32 offset, U32 nofEntries) const {
  const SharedHwShadow::Location first{tcamId_, TcamMemory::key, bank, offset};
  append(cmds, {first, nofEntries, tcamIface_.sharedHwShadow()->getDmaAddress(first)});
}

// Unlike `bulkWriteEntries`, this takes the DMA address from the caller, who must make it match
// the action bank and offset.
void FapTcam::bulkWriteActions(SchanCmds& cmds, U64 dmaAddress, U16 actionBank, U32 offset, U32 nofEntries, bool valid,
                               bool lastBlock) const {
  append(cmds, {actionLocation(actionBank, offset), nofEntries, dmaAddress, valid, lastBlock});
}

void FapTcam::append(SchanCmds& cmds, const ZavaRurera::TcamBulkWriteCmd::Transfer& transfer) const {
  if (transfer.nofEntries > 0) {
    cmds.cmdEnq(std::make_shared<ZavaRurera::TcamBulkWriteCmd>(tcamIface_.hwDuveStatus(), transfer));
  }
}

Pelto::Ptr<VazaVivoInterface> VazaVivoInterface::tcamIface() {
  return AgentBase::Process::current().instance<VazaVivoInterface>();
}

void VazaVivoInterface::updateHwTcamEntries(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap) {
  writeBanks(tcamIds, bankMap, [](SchanCmds& cmds, const FapTcam& tcam, U16 bank) {
    tcam.bulkWriteEntries(cmds, bank, 0, entriesPerBank);
  });
}

void VazaVivoInterface::updateHwTcamActionEntries(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap) {
  writeBanks(tcamIds, bankMap, [this](SchanCmds& cmds, const FapTcam& tcam, U16 bank) {
    // Key bank 3 has the action banks 6 and 7: the loop stops before 8, the first one of key bank
    // 4.
    for (U16 actionBank = firstActionBank(bank); actionBank < firstActionBank(bank + 1); ++actionBank) {
      const U64 dmaAddress = sharedHwShadow_->getDmaAddress(tcam.actionLocation(actionBank, 0));
      tcam.bulkWriteActions(cmds, dmaAddress, actionBank, 0, entriesPerBank, false, false);
    }
  });
}

// Gathers the commands for all TCAMs and banks and hands them to the ring as one batch at the end.
// A TCAM that is not registered yet is registered on the way.
void VazaVivoInterface::writeBanks(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap, const BankWrite& write) {
  const auto cmds = ZavaRurera::tcamBulkCmdsFactory();
  for (const U32 id : tcamIds) {
    for (const VazaVivoBankMap::Bank& held : bankMap.banks()) {
      // A holding can span several banks: number 4 with width 2 gives the banks 4 and 5.
      for (U16 bank = held.number; bank < held.number + held.width; ++bank) {
        write(*cmds, insertFapTcam(SystemTcamId(id)), bank);
      }
    }
  }
  cmdBatchEnqHelper(cmdRingConfig_, cmds);
}

}  // namespace Hardware::Duve::RuviVO
