#pragma once

#include <array>
#include <initializer_list>

#include "platform/duve/ChipType.h"

namespace Hardware::MetaInfo {

/// Not constexpr: a description that reaches it does not compile.
void descriptionIsWrong(const char* why);

/// The chips that have accessors. A chip's place in this list is its slot in every table by chip.
inline constexpr std::array knownChips = {BCM88690_B0, BCM88800_A0, BCM88850_A0, BCM88859_A2, BCM88480_A0,
                                          BCM88480_B0, BCM88860_A0, BCM88890_A0, BCM88870_A0};

/// One past the last slot for any other chip.
constexpr U8 slotOf(U32 chipType) {
  U8 slot = 0;
  while (slot < knownChips.size() && knownChips[slot] != chipType) {
    ++slot;
  }
  return slot;
}

class ChipSet {
 public:
  constexpr ChipSet() = default;
  constexpr explicit ChipSet(ChipType chipType) : slots_(1U << slotOf(chipType)) {}

  constexpr bool has(U32 chipType) const { return hasSlot(slotOf(chipType)); }
  constexpr bool hasSlot(U32 slot) const { return (slots_ >> slot & 1U) != 0; }
  constexpr ChipSet operator|(ChipSet other) const {
    other.slots_ |= slots_;
    return other;
  }

 private:
  U32 slots_ = 0;
};

// Chips go by the last three digits of their part number.
inline constexpr ChipSet c690{BCM88690_B0};
inline constexpr ChipSet c800{BCM88800_A0};
inline constexpr ChipSet c850{BCM88850_A0};
inline constexpr ChipSet c859{BCM88859_A2};
inline constexpr ChipSet c85x = c850 | c859;
inline constexpr ChipSet c480 = ChipSet{BCM88480_A0} | ChipSet{BCM88480_B0};
inline constexpr ChipSet c860{BCM88860_A0};
inline constexpr ChipSet c890{BCM88890_A0};
inline constexpr ChipSet c870{BCM88870_A0};

inline constexpr ChipSet jericho2 = c690 | c800 | c85x | c480;
inline constexpr ChipSet jericho3 = c860 | c890 | c870;
inline constexpr ChipSet allChips = jericho2 | jericho3;

/// A value that differs from chip to chip, written as `{{chips, value}, ...}`, or as one value for all.
template <class T>
class PerChip {
 public:
  struct Case {
    ChipSet chips;
    T value;
  };

  constexpr PerChip() = default;
  constexpr PerChip(T value) { add(allChips, value); }
  constexpr PerChip(std::initializer_list<Case> cases) {
    for (const Case& one : cases) {
      add(one.chips, one.value);
    }
  }

  constexpr void add(ChipSet chips, const T& value) {
    for (U32 slot = 0; slot < knownChips.size(); ++slot) {
      if (chips.hasSlot(slot)) {
        if (chips_.hasSlot(slot)) {
          descriptionIsWrong("a chip is named twice");
        }
        values_[slot] = value;
      }
    }
    chips_ = chips_ | chips;
  }

  constexpr bool hasSlot(U32 slot) const { return chips_.hasSlot(slot); }
  /// `T{}` for a chip that was not named.
  constexpr const T& operator[](U32 slot) const { return values_[slot]; }

 private:
  ChipSet chips_;
  T values_[knownChips.size()]{};
};

}  // namespace Hardware::MetaInfo
