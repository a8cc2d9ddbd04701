#pragma once

#include "platform/framework/Bounded.h"

namespace Qel {

[[noreturn, gnu::cold]] void throwBitsRangeException(unsigned bits, U64 max);

/// The narrowest of the standard unsigned types that holds `Bits` bits.
template <unsigned Bits>
using UBitsRep =
    std::conditional_t<Bits <= 8, U8, std::conditional_t<Bits <= 16, U16, std::conditional_t<Bits <= 32, U32, U64>>>;

/// An unsigned number of `Bits` bits, as a chip field holds it. A wider value throws `RangeException` with the
/// framework's text for the width, such as "U21::value < 0 or > 0x001fffff not allowed".
template <unsigned Bits>
class UBits : public Bounded<UBitsRep<Bits>, 0, static_cast<UBitsRep<Bits>>((U64{1} << Bits) - 1)> {
  using Base = Bounded<UBitsRep<Bits>, 0, static_cast<UBitsRep<Bits>>((U64{1} << Bits) - 1)>;

 public:
  static_assert(Bits > 0 && Bits < 64);

  constexpr UBits() = default;
  template <std::integral T>
  constexpr explicit UBits(T value)
      : Base(Base::inRange(value) ? value : (throwBitsRangeException(Bits, Base::max), value)) {}
};

}  // namespace Qel
