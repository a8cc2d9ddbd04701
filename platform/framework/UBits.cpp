#include "platform/framework/UBits.h"

namespace Qel {

void throwBitsRangeException(unsigned bits, U64 max) {
  // The limit shows as many hex digits as the narrowest word that holds it, in bytes beyond 32 bits.
  const unsigned digits = bits <= 16 ? 4 : bits <= 32 ? 8 : 2 * ((bits + 7) / 8);
  throw RangeException(Qel::format("U{}::value < 0 or > 0x{:0{}x} not allowed", bits, max, digits));
}

}  // namespace Qel
