#pragma once

#include <string_view>
#include <type_traits>

#include "DuveMivo/registers/Chips.h"
#include "platform/duve/Bits.h"

namespace Hardware::MetaInfo {

/// The size of the smallest value type that holds so many bits.
constexpr int valueBits(int bits) { return bits <= 8 ? 8 : static_cast<int>(std::bit_ceil<unsigned>(bits)); }

template <int Bits>
using ValueOf =
    std::conditional_t<Bits <= 16, std::conditional_t<Bits <= 8, U8, U16>,
                       std::conditional_t<Bits <= 64, std::conditional_t<Bits <= 32, U32, U64>, Raw<valueBits(Bits)>>>;

/// Member n of a numbered family lies n times so many bits above member 0.
struct Every {
  U16 bits;
};

/// The field is a tag of an exact-match entry, and always has this value.
struct Holds {
  U8 value;
};

/// Where some chips have a field.
struct Placement {
  constexpr Placement(ChipSet chips, U16 offset, U16 width, Every every = {})
      : chips(chips), offset(offset), width(width), step(every.bits) {}
  constexpr Placement(ChipSet chips, U16 offset, U16 width, Holds tag)
      : chips(chips), offset(offset), width(width), isTag(true), tag(tag.value) {}

  ChipSet chips;
  U16 offset;
  U16 width;
  U16 step = 0;
  bool isTag = false;
  U8 tag = 0;
};

/// Where one chip has a field; its width is 0 if the chip lacks it. A chip that lacks the field has the layout whose
/// members are all 0: g++ 12 zero-fills some elements of a constant array of layouts instead of giving them their
/// default members, so no member may default to anything else.
struct Layout {
  constexpr Layout() = default;
  constexpr Layout(const Placement& placement, U16 number)
      : offset(placement.offset + number * placement.step),
        width(placement.width),
        isTag(placement.isTag),
        tag(placement.tag) {
    if (offset % 32 + width <= 64) {
      wordBytes = (offset + width + 31U) / 32 * 4;
    }
  }

  /// The length of the shortest image that holds the field.
  constexpr U16 bytes() const { return (offset + width + 7) / 8; }
  /// For a field of 1 to 64 bits.
  constexpr U64 max() const { return ~U64{0} >> (64 - width); }

  U16 offset = 0;
  U16 width = 0;
  /// The image length from which on the field can be reached through one or two whole words; 0 if it never can.
  U32 wordBytes = 0;
  bool isTag = false;
  U8 tag = 0;
};

enum class Access : U8 { readWrite, readOnly };

struct Field {
  constexpr Field(Access access, std::string_view stem, std::string_view capitalStem, std::string_view hardwareName,
                  U16 id, std::initializer_list<Placement> placements)
      : stem(stem), capitalStem(capitalStem), hardwareName(hardwareName), id(id), readOnly(access == Access::readOnly) {
    for (const Placement& placement : placements) {
      layout.add(placement.chips, Layout(placement, placement.step == 0 ? 0 : number()));
      widest = placement.width > widest ? placement.width : widest;
    }
  }

  /// The number that ends the name of a family's member.
  constexpr U16 number() const {
    U16 value = 0;
    for (const char digit : hardwareName.substr(hardwareName.rfind('_') + 1)) {
      value = 10 * value + (digit - '0');
    }
    return value;
  }

  constexpr bool isRaw() const { return widest > 64; }

  std::string_view stem;
  std::string_view capitalStem;
  std::string_view hardwareName;
  U16 id;
  bool readOnly;
  U16 widest = 0;
  PerChip<Layout> layout;
};

}  // namespace Hardware::MetaInfo
