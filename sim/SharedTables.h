#pragma once

#include "platform/entities/SwTable.h"
#include "sim/ChipStore.h"
#include "sim/Peer.h"

namespace Sim {

class Chips;

/// Merges the shared software tables into the chips: each owner's masked bits go into the chip's entry, and come out
/// again when the owner deletes its entry. A chip that comes up gets the entries that stand for its FAP, unless they
/// were laid out for another type of chip: those are dropped, with their masks.
class SharedTables : public Peer {
 public:
  explicit SharedTables(Switch& sw);

  /// Writes again what the owners have for the FAP in the tables that `block` holds, as after a parity error there:
  /// every owner's bits of each entry that some owner holds, zero where the owner holds none. The bits that no owner
  /// has are left as they are.
  void rewrite(Hardware::Duve::FapId fap, Hardware::Block block);
  /// The bits that some owner has in each entry of the chip table `accessorClass` of the FAP that an owner holds: the
  /// masks of every owner with a mask for the FAP, joined. Those are what `rewrite` writes. Nothing if no shared table
  /// lies in that chip table.
  std::optional<std::map<Hardware::EntryKey, ChipStore::Image>> ownedBits(Hardware::Duve::FapId fap,
                                                                          std::string_view accessorClass) const;

 private:
  /// One chip table, and the software table of each of its owners.
  struct Table {
    Pelto::String name;
    std::vector<Pelto::Ptr<Hardware::SwTable>> shares;
  };

  /// Which bits of an entry a merge writes: those of the owners that hold it, or those of every owner that has a mask
  /// for the FAP.
  enum class Bits { held, owned };

  void handleChip(Hardware::Duve::FapId fap);
  /// Clears the bits of `stale` in the chip's entry, and puts in what the owners have for it.
  void merge(const Table& table, const Hardware::EntryKey& key, const Hardware::SwTableImage* stale,
             Bits bits = Bits::held);

  Chips& chips_;
  std::map<Pelto::String, Table> tables_;
  /// The chip that each FAP id stood for last.
  std::map<Hardware::Duve::FapId, Hardware::ChipType> chipTypes_;
};

}  // namespace Sim
