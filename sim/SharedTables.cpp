/*
 * Merges the shares that several owners hold of one table into the entries of the chips. Each
 * share has a mask per FAP that says which bits of an entry are its own, and `merge` writes the
 * shares one after another under their masks. Changes of entries and masks, chips that come, and
 * `rewrite` all end in `merge`, while `ownedBits` reads the same masks without writing. The chips
 * belong to the Chips peer, so a FAP without a chip is passed over.
 */
#include "sim/SharedTables.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

#include "platform/duve/FapRevision.h"
#include "sim/Chips.h"
#include "sim/Switch.h"

namespace Sim {
namespace {

using Hardware::EntryKey;
using Hardware::SwTable;
using Hardware::SwTableImage;
using Hardware::Duve::FapId;

/// What follows it is the table's name, a slash, and the owner's.
constexpr std::string_view sharedTableDirectory = "hardware/duve/shared-table/";

/// How the platform lays out a shared table in the chips: the accessor class of its entries, where that is not the
/// table's own name, and the block whose memory holds them, where a parity error of that block is reported.
struct Layout {
  std::string_view name;
  std::string_view accessorClass;
  std::optional<Hardware::Block> block;
};

constexpr Layout layouts[] = {
    {"PinfoLlr", "IppePinfoLlr", Hardware::Block::ippe},
    {"IngressLlrLlvp", "IppeLlrLlvp", Hardware::Block::ippe},
    {"FilteringActionProfiles", "IppeFilteringActionProfiles", Hardware::Block::ippe},
    {"EgressPerPortConfig", "EtppaPerPortTable", Hardware::Block::etppa},
    {"Gen5EtppaOutPerPortTable", "Gen5EtppaOutPerPortTable", Hardware::Block::etppa},
    {"EtppaPphBaseFieldsCg2", "EtppaPphBaseFieldsCg2", Hardware::Block::etppa},
    {"EgressProtocolMap", "EgressProtocolMap", Hardware::Block::etppb},
    // The egress LLVP table (ETPPC), the trap strengths of IPPA and IPPF and the IRE context map lie in blocks whose
    // parity errors are not reported.
};

const Layout* layoutOf(std::string_view tableName) {
  const auto* layout = std::ranges::find(layouts, tableName, &Layout::name);
  return layout == std::end(layouts) ? nullptr : layout;
}

const AsicUtils::AccessorClass* accessorClassOf(std::string_view tableName, Hardware::ChipType chipType) {
  using namespace Hardware::Duve;
  // Has to come before the lookup in `layouts`, which would give this table the same class for all
  // chip types.
  if (tableName == "EgressPerPortConfig" && chipTypeToFapType(chipType) == fapTypeJericho3) {
    return AsicUtils::Catalogue::find("EtppaPrpPortAttributes");
  }
  const Layout* layout = layoutOf(tableName);
  return AsicUtils::Catalogue::find(layout ? layout->accessorClass : tableName);
}

}  // namespace

SharedTables::SharedTables(Switch& sw) : chips_(sw.peer<Chips>()) {
  for (const Pelto::String& path : Vantry::PathTypes::below(sharedTableDirectory)) {
    // The part between the directory and the last slash: "hardware/duve/shared-table/PinfoLlr/x"
    // gives "PinfoLlr".
    const Pelto::String name = path.substr(sharedTableDirectory.size(), path.rfind('/') - sharedTableDirectory.size());
    // A second owner of the name finds the table that the first one made and adds its share there.
    // The watchers below keep references to the table and the share, so neither may move while
    // they can fire.
    Table& table = tables_.try_emplace(name, Table{.name = name}).first->second;
    const SwTable& share = *table.shares.emplace_back(sw.entity<SwTable>(path));
    // The share's current mask goes along as the stale one, so the bits of an entry that was
    // removed are cleared too.
    watch(share.entry,
          [this, &table, &share](const EntryKey& key) { merge(table, key, share.entryMask.find(key.fapId)); });
    // The old mask is needed for the bits that the share has given up: the new one no longer
    // covers them.
    watch(share.entryMask, [this, &table, &share](const FapId& fap, const SwTableImage* oldMask) {
      for (const EntryKey& key : share.entryKeysForFap(fap)) {
        merge(table, key, oldMask);
      }
    });
  }
  watch(chips_.present, &SharedTables::handleChip);
  for (const FapId fap : chips_.present) {
    handleChip(fap);
  }
}

void SharedTables::handleChip(FapId fap) {
  const ChipStore* chip = chips_.chip(fap);
  if (!chip) {
    return;
  }
  // `exchange` stores the new type and returns the one before, so a chip replaced by another type
  // shows as a difference.
  const bool sameType = std::exchange(chipTypes_[fap], chip->chipType()) == chip->chipType();
  for (const auto& [name, table] : tables_) {
    for (const auto& share : table.shares) {
      if (!sameType) {
        share->entryMaskDel(fap);
        share->removeEntriesForFap(fap);
      }
    }
    // A loop of its own, because `merge` reads all shares of the table: it must not run while some
    // still hold entries made for the former type.
    for (const auto& share : table.shares) {
      for (const EntryKey& key : share->entryKeysForFap(fap)) {
        merge(table, key, nullptr);
      }
    }
  }
}

void SharedTables::rewrite(FapId fap, Hardware::Block block) {
  for (const auto& [name, table] : tables_) {
    const Layout* layout = layoutOf(name);
    // A layout without a block compares unequal to any block and is skipped as well.
    if (!layout || layout->block != block) {
      continue;
    }
    // Shares may have keys in common; one `merge` of a key already covers them all.
    std::set<EntryKey> keys;
    for (const auto& share : table.shares) {
      std::ranges::copy(share->entryKeysForFap(fap), std::inserter(keys, keys.end()));
    }
    for (const EntryKey& key : keys) {
      merge(table, key, nullptr, Bits::owned);
    }
  }
}

// Without a value if the FAP has no chip or no table uses the class; an empty map if a table does
// but has no entries for the FAP.
std::optional<std::map<EntryKey, ChipStore::Image>> SharedTables::ownedBits(FapId fap,
                                                                            std::string_view accessorClass) const {
  std::optional<std::map<EntryKey, ChipStore::Image>> owned;
  const ChipStore* chip = chips_.chip(fap);
  if (!chip) {
    return owned;
  }
  const auto join = [](ChipStore::Image& bits, const std::vector<U8>& more) {
    // Grown to the longer of the two first: {0x0f} joined with {0x30, 0x01} gives {0x3f, 0x01}.
    bits.resize(std::max(bits.size(), more.size()));
    std::ranges::transform(more, bits, bits.begin(), std::bit_or<>());
  };
  for (const auto& [name, table] : tables_) {
    const AsicUtils::AccessorClass* tableClass = accessorClassOf(name, chip->chipType());
    if (!tableClass || tableClass->name() != accessorClass) {
      continue;
    }
    owned.emplace();
    ChipStore::Image mask;
    for (const auto& share : table.shares) {
      if (const SwTableImage* shareMask = share->entryMask.find(fap)) {
        join(mask, shareMask->bytes);
      }
    }
    // Starts once the mask is complete. With shares that own 0x0f and 0xf0, a key that just one of
    // them holds is still owned with 0xff.
    for (const auto& share : table.shares) {
      for (const EntryKey& key : share->entryKeysForFap(fap)) {
        join((*owned)[key], mask);
      }
    }
  }
  return owned;
}

void SharedTables::merge(const Table& table, const EntryKey& key, const SwTableImage* stale, Bits bits) {
  ChipStore* chip = chips_.chip(key.fapId);
  const AsicUtils::AccessorClass* accessorClass = chip ? accessorClassOf(table.name, chip->chipType()) : nullptr;
  if (!accessorClass) {
    return;
  }
  const auto location =
      ChipStore::Location::of(*accessorClass, chip->chipType(),
                              {.identifier = key.instance, .arrayIndex = key.arrayIndex, .tableEntry = key.index});
  if (!location) {
    return;
  }
  // Clearing comes before the shares are written: a stale mask of 0x0f may overlap bits 0x0c that
  // another share owns by now, and the loop below puts those back.
  if (stale) {
    chip->writeMasked(*location, {}, stale->bytes);
  }
  for (const auto& share : table.shares) {
    const SwTableImage* mask = share->entryMask.find(key.fapId);
    const SwTableImage* image = share->entry.find(key);
    // A share without a mask for the FAP writes nothing. One with a mask but no entry writes an
    // empty image under it, if `bits` is `Bits::owned`.
    if (mask && (image || bits == Bits::owned)) {
      chip->writeMasked(*location, image ? std::span<const U8>(image->bytes) : std::span<const U8>(), mask->bytes);
    }
  }
}

}  // namespace Sim
