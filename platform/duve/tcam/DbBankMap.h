#pragma once

#include "platform/duve/tcam/RuviVO.h"

namespace Hardware::Duve::RuviVO {

/// The banks that one database holds on one TCAM, in the order granted, and which of their entries are taken. A pair of
/// banks for 320-bit keys counts as one, and goes by its first.
class VazaVivoBankMap {
 public:
  struct Bank {
    U8 number;
    /// 2 for a pair.
    U8 width;
    /// The first offset of each run of free entries, and its length.
    std::map<U32, U32> freeRuns{{0, VazaVivo::entriesPerBank}};
    U32 nofFree = VazaVivo::entriesPerBank;
  };

  const std::vector<Bank>& banks() const { return banks_; }
  U8 bankCount() const { return static_cast<U8>(banks_.size()); }
  void bankPush(U8 number, U8 width) { banks_.push_back({number, width}); }
  void bankPop() { banks_.pop_back(); }

  /// How many banks there are up to the last that has an entry taken.
  U8 banksInUse() const;
  U32 nofTaken() const;

  /// Takes the lowest free entries, in as many blocks as it needs; nothing if there are too few.
  std::optional<Entries> allocate(U32 nofEntries);
  void free(const EntryBlock& block);

 private:
  std::vector<Bank> banks_;
};

/// The banks of one database on each TCAM.
struct DbBankMap : Pelto::Node {
  explicit DbBankMap(VazaVivo::Database database) : dbType(database) {}

  const VazaVivo::Database dbType;
  std::map<SystemTcamId, VazaVivoBankMap> bankMap;
};

}  // namespace Hardware::Duve::RuviVO
