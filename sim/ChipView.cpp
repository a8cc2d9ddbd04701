/*
 * Shows and changes the content of a chip as maps of named fields. Each call resolves its path
 * through `tableAt` to a temporary `Table`, which knows the fields of one layout and whether its
 * entries lie at addresses or are found by key. `Table::read` decodes the entries that the store
 * holds, and `Table::patch` encodes changes over the present content. An expectation takes the
 * same route as a patch but stores nothing, so that it is rejected for the same unknown entries,
 * unknown fields and values that do not fit.
 */
#include "sim/ChipView.h"

#include <algorithm>

#include "platform/duve/ExactMatch.h"
#include "platform/duve/SchanMessage.h"
#include "platform/framework/Codec.h"
#include "sim/Chips.h"

namespace Sim {
namespace {

using AsicUtils::FieldInfo;
using Image = ChipStore::Image;
using Qel::Value;

constexpr int numberBits = 64;

// Serves both kinds of entry. For exact match the instance stays 0, and `index` has 64 bits
// because it holds the whole key.
struct EntryKey {
  U16 instance = 0;
  U32 array = 0;
  U64 index = 0;

  QEL_FIELDS(instance, array, index);
  auto operator<=>(const EntryKey&) const = default;
};

Value decodeField(const FieldInfo& field, const Image& image) {
  const Raw1024 value = field.decode(image);
  return field.width > numberBits ? Qel::encode(value) : Qel::encode(value.bits(0, numberBits));
}

void encodeField(const FieldInfo& field, Image& image, const Value& change) {
  Raw1024 value;
  // Only a field wider than 64 bits takes hexadecimal text at full width. Other values are decoded
  // as a 64-bit number, even for a wide field, whose upper bits then become zero. Null is ruled
  // out first, as it has no text to look at.
  if (field.width > numberBits && !change.isNull() && change.asText().starts_with("0x")) {
    Qel::decodeInto(value, change);
  } else {
    value.bitsIs(0, numberBits, Qel::decode<U64>(change));
  }
  // A 4-bit field takes 15 but not 16.
  if (!field.encode(image, value)) {
    change.reject(Qel::format("{} does not fit the {} bits of '{}'", Qel::excerpt(change), field.width, field.name));
  }
}

/// The accessor classes that the chip has, and the layout of the exact-match entries, joined by commas.
Pelto::String classesOf(const ChipStore& chip) {
  Pelto::String names = Hardware::Duve::ExemEntry::layoutName;
  for (const AsicUtils::AccessorClass* accessorClass : AsicUtils::Catalogue::all()) {
    // A class without fields for this chip type is one that the chip does not have.
    if (!accessorClass->fields(chip.chipType()).empty()) {
      names += ", " + Pelto::String(accessorClass->name());
    }
  }
  return names;
}

/// The entries of one layout in one chip.
class Table {
 public:
  Table(ChipStore& chip, const Pelto::String& name) : chip_(chip), name_(name) {
    if (name == Hardware::Duve::ExemEntry::layoutName) {
      fields_ = Hardware::Duve::ExemEntry::fields();
      return;
    }
    const AsicUtils::AccessorClass* accessorClass = AsicUtils::Catalogue::find(name);
    if (!accessorClass) {
      throw Qel::ValueError(0, Qel::format("unknown accessor class '{}'; a {} has {}", Qel::excerpt(name),
                                           chip.chipType(), classesOf(chip)));
    }
    fields_ = accessorClass->fields(chip.chipType());
    if (!accessorClass->isExactMatch()) {
      // Stays null for exact-match classes, as it does for the layout handled above; the other
      // methods choose between address and key by it.
      addressed_ = accessorClass;
    }
  }

  Value read() const {
    Value result = Value::map();
    for (auto& [key, image] : entries()) {
      // Stored images may be shorter than the layout, so fields past their end are decoded from
      // zeros. `entries` returned copies, so the chip is not touched.
      image.resize(SchanAccel::schan_xmsg_user_::size);
      Value entry = Value::map();
      for (const FieldInfo& field : fields_) {
        entry.add(Pelto::String(field.name), decodeField(field, image));
      }
      Qel::addEntry(result, key, std::move(entry));
    }
    return result;
  }

  /// Without `store` it only rejects what does not fit. An exact-match entry can only be cleared.
  void patch(const Value& change, bool store) {
    for (const auto& [text, entryChange] : change.asMap()) {
      const auto key = Qel::decodeKey<EntryKey>(text, entryChange.line);
      // Without `store`, only the key of an exact-match entry is checked, not its fields.
      if (!addressed_) {
        if (store && !entryChange.isNull()) {
          entryChange.reject("an exact-match entry can only be read, or cleared with null");
        }
        if (store) {
          // The reverse of the mapping in `entries`: the array is the physical table and the index
          // is the key. Clearing an entry that is not there does nothing.
          chip_.exactMatch().erase({.layout = name_, .physicalTable = key.array, .key = key.index});
        }
        continue;
      }
      const auto location = locate(key);
      if (addressed_ && !location) {
        // The dereference of `location` below relies on `reject` not returning.
        entryChange.reject(Qel::format("{} of a {} has no entry {}", name_, chip_.chipType(), Qel::excerpt(text)));
      }
      const Image image = patched(location, entryChange);
      if (store) {
        // Each entry is stored as soon as it is patched, so a change rejected later leaves the
        // earlier ones in place.
        chip_.write(*location, image);
      }
    }
  }

 private:
  U32 arrayElements() const { return addressed_->create(chip_.chipType())->arrayElements(); }

  std::map<EntryKey, Image> entries() const {
    std::map<EntryKey, Image> result;
    if (!addressed_) {
      for (const auto& [key, image] : chip_.exactMatch()) {
        if (key.layout == name_) {
          result[{.array = key.physicalTable, .index = key.key}] = image;
        }
      }
      return result;
    }
    for (const AsicUtils::Position& at : addressed_->positions(chip_.chipType())) {
      // A range of one address yields one pair, or none if the entry is zero, which is how zero
      // entries are left out.
      for (const auto& entry : chip_.entries(*ChipStore::Location::of(*addressed_, chip_.chipType(), at), 1)) {
        // With 4 array elements, element 2 of variant 1 is shown as array 6. `chipEntryLocation`
        // undoes this, so the two must change together.
        result[{at.identifier, at.variant * arrayElements() + at.arrayIndex, at.tableEntry}] = entry.second;
      }
    }
    return result;
  }

  std::optional<ChipStore::Location> locate(const EntryKey& key) const {
    return addressed_ ? chipEntryLocation(*addressed_, chip_.chipType(), key.instance, key.array, key.index)
                      : std::nullopt;
  }

  Image patched(const std::optional<ChipStore::Location>& location, const Value& change) const {
    if (change.isNull()) {
      // An empty image makes `ChipStore::write` clear the entry.
      return {};
    }
    constexpr std::size_t size = SchanAccel::schan_xmsg_user_::size;
    // Starting from the stored content is what keeps the fields that the change does not name. An
    // entry that was zero starts as zeros.
    Image image = location ? chip_.read(*location, size) : Image(size);
    for (const auto& [fieldName, value] : change.asMap()) {
      const auto field = std::ranges::find(fields_, fieldName, &FieldInfo::name);
      if (field == fields_.end()) {
        value.reject(Qel::format("{} of a {} has no field '{}'", name_, chip_.chipType(), Qel::excerpt(fieldName)));
      }
      encodeField(*field, image, value);
    }
    return image;
  }

  ChipStore& chip_;
  Pelto::String name_;
  std::vector<FieldInfo> fields_;
  /// Null if the entries are found by key.
  const AsicUtils::AccessorClass* addressed_ = nullptr;
};

Table tableAt(Chips& chips, const Pelto::String& rest) {
  // A FAP's name may hold slashes.
  const std::size_t slash = rest.rfind('/');
  // The last slash divides the name from the class: `a/b/C` is class `C` of FAP `a/b`. If all of
  // `rest` names a FAP, its slash belongs to the name and the class is missing.
  if (slash == Pelto::String::npos || chips.find(rest)) {
    // If `rest` names no FAP, `named` throws first, with the list of FAPs instead of the classes.
    throw Qel::ValueError(0, Qel::format("expected sim/chip/{}/<accessor class>, where a {} has {}", Qel::excerpt(rest),
                                         chips.named(rest).chipType(), classesOf(chips.named(rest))));
  }
  return {chips.named(rest.substr(0, slash)), rest.substr(slash + 1)};
}

}  // namespace

std::optional<ChipStore::Location> chipEntryLocation(const AsicUtils::AccessorClass& table, Hardware::ChipType chipType,
                                                     U16 instance, U32 array, U64 index) {
  const U32 variants = table.variantCount(chipType);
  if (variants == 0) {
    return std::nullopt;
  }
  const U32 arrayElements = table.create(chipType)->arrayElements();
  // With 2 variants of 4 elements, arrays 0 to 7 pass. The index must fit 32 bits before it is
  // narrowed below, or a large one would wrap round to another entry.
  if (array >= variants * arrayElements || !std::in_range<U32>(index)) {
    return std::nullopt;
  }
  return ChipStore::Location::of(table, chipType,
                                 {.variant = static_cast<U8>(array / arrayElements),
                                  .identifier = instance,
                                  .arrayIndex = static_cast<U16>(array % arrayElements),
                                  .tableEntry = static_cast<U32>(index)});
}

Value ChipView::read(const Pelto::String& rest) { return tableAt(chips_, rest).read(); }

void ChipView::patch(const Pelto::String& rest, const Value& change) { tableAt(chips_, rest).patch(change, true); }

void ChipView::checkExpectation(const Pelto::String& rest, const Value& expected) {
  // An entry's `{}` checks that it is not zero; the fields are numbers.
  refuseVacuous(Qel::isEmptyMap(expected) ? &expected : nullptr);
  for (const auto& [key, entry] : expected.members) {
    for (const auto& [field, value] : entry.members) {
      refuseVacuous(Qel::isEmptyMap(value) ? &value : nullptr);
    }
  }
  // Null stands for no entries, and becomes an empty map because `patch` goes through its change
  // as a map. The path is still resolved, so an unknown FAP or class is rejected even then.
  tableAt(chips_, rest).patch(expected.isNull() ? Value::map() : expected, false);
}

// The path is not needed, since every table has keys of the form of `EntryKey`.
Value ChipView::keysAsRead(const Pelto::String&, Value expected) {
  return Qel::keysAsRead<std::map<EntryKey, Value>>(std::move(expected));
}

}  // namespace Sim
