#pragma once

#include "sim/ChipStore.h"
#include "sim/View.h"

namespace Sim {

class Chips;

/// Where the entry of a table that `sim/chip` keys "instance,array,index" lies in a chip; nothing for one that the chip
/// does not have.
std::optional<ChipStore::Location> chipEntryLocation(const AsicUtils::AccessorClass& table, Hardware::ChipType chipType,
                                                     U16 instance, U32 array, U64 index);

/// `sim/chip/<FAP>/<accessor class>`: the entries that are not zero, by "instance,array,index", each decoded by field.
///
/// The variants of a table follow one another as further array elements. For an exact-match entry, the array is the
/// physical table and the index is the key. A patch changes the fields that it names; `null` clears an entry.
class ChipView : public View {
 public:
  explicit ChipView(Chips& chips) : chips_(chips) {}

  Qel::Value read(const Pelto::String& rest) override;
  void patch(const Pelto::String& rest, const Qel::Value& change) override;
  void checkExpectation(const Pelto::String& rest, const Qel::Value& expected) override;
  Qel::Value keysAsRead(const Pelto::String& rest, Qel::Value expected) override;

 private:
  Chips& chips_;
};

}  // namespace Sim
