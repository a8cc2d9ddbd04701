#pragma once

#include "platform/framework/Assert.h"

namespace Ruk {

/// Writes the low `length` bits of `value` into `buffer` from bit `start` on, least significant bit first: bit k goes
/// to bit (start + k) % 8 of byte (start + k) / 8. The other bits keep their values. A field is below 64 bits long and
/// spans at most nine bytes.
inline void bitStreamSet(U8* buffer, U32 start, U32 length, U64 value) {
  QEL_ASSERT(length < 64, "len < 64");
  if (length == 0) {
    return;
  }
  const U32 startSlice = start / 8;
  const U32 endSlice = (start + length - 1) / 8;
  QEL_ASSERT(startSlice + 8 >= endSlice, "startSlice >= endSlice - 8");
  for (U32 bit = 0; bit < length; ++bit) {
    const U32 at = start + bit;
    const U8 mask = static_cast<U8>(1U << (at % 8));
    buffer[at / 8] = static_cast<U8>((value >> bit & 1U) != 0 ? buffer[at / 8] | mask : buffer[at / 8] & ~mask);
  }
}

}  // namespace Ruk
