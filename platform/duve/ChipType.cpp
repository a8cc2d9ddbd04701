/*
 * Translates between chip types and their names by scanning one table in both directions, so a
 * chip without a row has no name to be found by.
 */
#include "platform/duve/ChipType.h"

#include <ostream>
#include <utility>

namespace Hardware {
namespace {

// Rows stay in ascending order of number, since the joined list of names follows the table.
constexpr std::pair<ChipType, std::string_view> names[] = {
    {chipTypeJericho, "Jericho"}, {BCM88690_B0, "BCM88690_B0"}, {BCM88800_A0, "BCM88800_A0"},
    {BCM88850_A0, "BCM88850_A0"}, {BCM88859_A2, "BCM88859_A2"}, {BCM88480_A0, "BCM88480_A0"},
    {BCM88480_B0, "BCM88480_B0"}, {BCM88860_A0, "BCM88860_A0"}, {BCM88890_A0, "BCM88890_A0"},
    {BCM88870_A0, "BCM88870_A0"},
};

}  // namespace

Pelto::String enumName(ChipType chipType) {
  for (const auto& [known, name] : names) {
    if (known == chipType) {
      return Pelto::String(name);
    }
  }
  // The plus makes the type an integer, so 9, which has no row, gives "9"; chipTypeFromName does
  // not take that form back.
  return std::to_string(+chipType);
}

std::optional<ChipType> chipTypeFromName(std::string_view name) {
  for (const auto& [chipType, known] : names) {
    if (known == name) {
      return chipType;
    }
  }
  return std::nullopt;
}

Pelto::String chipTypeNames() {
  Pelto::String text;
  for (const auto& [chipType, name] : names) {
    text += (text.empty() ? "" : ", ") + Pelto::String(name);
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const ChipType& chipType) { return out << enumName(chipType); }

}  // namespace Hardware
