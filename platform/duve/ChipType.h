#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "platform/framework/Types.h"

namespace Hardware {

/// A packet processor's part number and revision. The numbers rise with the generations: 4 to 8 are Jericho, 9 to 16
/// Jericho2, 17 to 25 Jericho3. It converts to its number, which is what the accessors' static queries take.
enum ChipType : U8 {
  chipTypeUnknown = 0,
  chipTypeJericho = 4,  ///< Stands for the whole first generation, under the name "Jericho".
  BCM88690_B0 = 10,
  BCM88800_A0 = 11,
  BCM88850_A0 = 12,
  BCM88859_A2 = 14,
  BCM88480_A0 = 15,
  BCM88480_B0 = 16,
  BCM88860_A0 = 17,
  BCM88890_A0 = 20,
  BCM88870_A0 = 25,
};

/// The chip's name, or the number of a chip that has none.
Pelto::String enumName(ChipType chipType);
std::optional<ChipType> chipTypeFromName(std::string_view name);
/// The names that `chipTypeFromName` takes, joined by commas, in the order of their numbers.
Pelto::String chipTypeNames();
std::ostream& operator<<(std::ostream& out, const ChipType& chipType);

/// A block of a chip, as parity errors are reported. Only those that hold something of the agent's have a name.
enum class Block : U16 {
  epni = 137,
  etppa = 144,
  etppb = 145,
  ippd = 238,
  ippe = 239,
  itpp0 = 253,
  itpp1 = 254,
  tcam = 338,
  mdbEoem0 = 384,
  mdbEoem1 = 385,
  mdbEsem = 386,
};

}  // namespace Hardware
