#include "sim/SharedTables.h"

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

/// Any other table is named after its accessor class.
constexpr std::pair<std::string_view, std::string_view> accessorClassNames[] = {
    {"PinfoLlr", "IppePinfoLlr"},
    {"IngressLlrLlvp", "IppeLlrLlvp"},
    {"FilteringActionProfiles", "IppeFilteringActionProfiles"},
    {"EgressPerPortConfig", "EtppaPerPortTable"},
};

const AsicUtils::AccessorClass* accessorClassOf(std::string_view tableName, Hardware::ChipType chipType) {
  using namespace Hardware::Duve;
  if (tableName == "EgressPerPortConfig" && chipTypeToFapType(chipType) == fapTypeJericho3) {
    return AsicUtils::Catalogue::find("EtppaPrpPortAttributes");
  }
  for (const auto& [name, className] : accessorClassNames) {
    if (name == tableName) {
      return AsicUtils::Catalogue::find(className);
    }
  }
  return AsicUtils::Catalogue::find(tableName);
}

}  // namespace

SharedTables::SharedTables(Switch& sw) : chips_(sw.peer<Chips>()) {
  for (const Pelto::String& path : Vantry::PathTypes::below(sharedTableDirectory)) {
    const Pelto::String name = path.substr(sharedTableDirectory.size(), path.rfind('/') - sharedTableDirectory.size());
    Table& table = tables_.try_emplace(name, Table{.name = name}).first->second;
    const SwTable& share = *table.shares.emplace_back(sw.entity<SwTable>(path));
    watch(share.entry,
          [this, &table, &share](const EntryKey& key) { merge(table, key, share.entryMask.find(key.fapId)); });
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
  const bool sameType = std::exchange(chipTypes_[fap], chip->chipType()) == chip->chipType();
  for (const auto& [name, table] : tables_) {
    for (const auto& share : table.shares) {
      if (!sameType) {
        share->entryMaskDel(fap);
        share->removeEntriesForFap(fap);
      }
    }
    for (const auto& share : table.shares) {
      for (const EntryKey& key : share->entryKeysForFap(fap)) {
        merge(table, key, nullptr);
      }
    }
  }
}

void SharedTables::merge(const Table& table, const EntryKey& key, const SwTableImage* stale) {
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
  if (stale) {
    chip->writeMasked(*location, {}, stale->bytes);
  }
  for (const auto& share : table.shares) {
    const SwTableImage* mask = share->entryMask.find(key.fapId);
    if (const SwTableImage* image = share->entry.find(key); image && mask) {
      chip->writeMasked(*location, image->bytes, mask->bytes);
    }
  }
}

}  // namespace Sim
