#pragma once

#include "platform/duve/CmdRing.h"
#include "platform/duve/SchanCmd.h"
#include "platform/duve/tcam/SharedHwShadow.h"
#include "platform/framework/Bitmap.h"

// The way from the shadow to the chips.

namespace Hardware::Duve::ZavaRurera {

/// Has a chip copy consecutive entries of one bank from DMA memory, as they are there when the command runs.
class TcamBulkWriteCmd : public ZoreRavurIdorav {
 public:
  struct Transfer {
    SharedHwShadow::Location first;
    U32 nofEntries = 0;
    U64 dmaAddress = 0;
    /// The writer's marks on an action write, which the chip does not act on.
    bool valid = false;
    bool lastBlock = false;
  };

  TcamBulkWriteCmd(const Pelto::Ptr<const Status>& duveStatus, const Transfer& transfer);

  const Transfer& transfer() const { return transfer_; }

  /// Chips of every generation have a TCAM.
  FapMaskTypeList fapMaskTypesList() const override;
  U32 dwc_write() const override { return SchanAccel::schan_xmsg_user_::bulkReadWords; }
  void fillSchanCmdlet(SchanAccel::schan_xmsg_user_* msg, const FapRevision& fapRev, U8 coreId) const override;

 private:
  Transfer transfer_;
};

inline Pelto::Ptr<SchanAccel::SchanCmds> tcamBulkCmdsFactory() { return SchanAccel::schanCmdsFactory(); }

}  // namespace Hardware::Duve::ZavaRurera

namespace Hardware::Duve::RuviVO {

class VazaVivoBankMap;
class VazaVivoInterface;

/// One TCAM. It makes the commands that copy its entries from the shadow; a range without entries makes none.
class FapTcam {
 public:
  FapTcam(const VazaVivoInterface& tcamIface, SystemTcamId tcamId) : tcamIface_(tcamIface), tcamId_(tcamId) {}

  SharedHwShadow::Location actionLocation(U16 actionBank, U32 offset) const {
    return {tcamId_, TcamMemory::action, actionBank, offset};
  }

  void bulkWriteEntries(SchanAccel::SchanCmds& cmds, U16 bank, U32 offset, U32 nofEntries) const;
  void bulkWriteActions(SchanAccel::SchanCmds& cmds, U64 dmaAddress, U16 actionBank, U32 offset, U32 nofEntries,
                        bool valid, bool lastBlock) const;

 private:
  void append(SchanAccel::SchanCmds& cmds, const ZavaRurera::TcamBulkWriteCmd::Transfer& transfer) const;

  const VazaVivoInterface& tcamIface_;
  SystemTcamId tcamId_;
};

/// The TCAMs that the process writes, and what it writes them with.
class VazaVivoInterface : public Pelto::Node {
 public:
  static Pelto::Ptr<VazaVivoInterface> tcamIface();

  const Pelto::Ptr<SharedHwShadow>& sharedHwShadow() const { return sharedHwShadow_; }
  void sharedHwShadowIs(Pelto::Ptr<SharedHwShadow> shadow) { sharedHwShadow_ = std::move(shadow); }
  const Pelto::Ptr<const Status>& hwDuveStatus() const { return hwDuveStatus_; }
  void hwDuveStatusIs(Pelto::Ptr<const Status> status) { hwDuveStatus_ = std::move(status); }
  void cmdRingConfigIs(Pelto::Ptr<SchanAccel::CmdRingConfig> ring) { cmdRingConfig_ = std::move(ring); }
  /// Forgets the shadow, the status, the ring and the TCAMs, as the interface of a new process knows none.
  void clear() {
    sharedHwShadow_ = nullptr;
    hwDuveStatus_ = nullptr;
    cmdRingConfig_ = nullptr;
    fapTcam_.clear();
  }

  const std::map<SystemTcamId, FapTcam>& fapTcam() const { return fapTcam_; }
  /// Repeating it changes nothing.
  const FapTcam& insertFapTcam(SystemTcamId tcamId) {
    return fapTcam_.try_emplace(tcamId, *this, tcamId).first->second;
  }
  /// Every database lives in the TCAM itself. Entries can be granted on a new FAP before the port map announces it, so
  /// a TCAM that is not registered yet is registered here.
  const FapTcam& getFapTcamByDbType(SystemTcamId tcamId, const VazaVivo::TcamDbInfo&) { return insertFapTcam(tcamId); }

  /// These write the keys, or the actions, of whole banks once more, as after a parity error.
  void updateHwTcamEntries(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap);
  void updateHwTcamActionEntries(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap);

 private:
  using BankWrite = std::function<void(SchanAccel::SchanCmds&, const FapTcam&, U16 bank)>;

  void writeBanks(const Ruk::IdSet& tcamIds, const VazaVivoBankMap& bankMap, const BankWrite& write);

  Pelto::Ptr<SharedHwShadow> sharedHwShadow_;
  Pelto::Ptr<const Status> hwDuveStatus_;
  Pelto::Ptr<SchanAccel::CmdRingConfig> cmdRingConfig_;
  std::map<SystemTcamId, FapTcam> fapTcam_;
};

}  // namespace Hardware::Duve::RuviVO
