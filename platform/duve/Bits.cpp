/*
 * Moves runs of bits between images at arbitrary offsets and converts images to and from
 * hexadecimal text. The copy works a piece of a byte at a time, and filling with ones is the same
 * copy from a constant word.
 */
#include "platform/duve/Bits.h"

#include <algorithm>
#include <charconv>

#include "platform/framework/Assert.h"

namespace Detail {

void copyBits(void* dst, int dstBytes, const void* src, int srcBytes, int bits, int dstBitOffset, int srcBitOffset) {
  QEL_ASSERT(dstBitOffset >= 0 && dstBitOffset + bits <= 8 * dstBytes);
  QEL_ASSERT(srcBitOffset >= 0 && srcBitOffset + bits <= 8 * srcBytes);
  for (int done = 0; done < bits;) {
    const int from = srcBitOffset + done;
    const int to = dstBitOffset + done;
    // A piece ends at the nearer byte boundary of the two sides: 10 bits from offset 6 to offset 0
    // go as 2, 6 and 2.
    const int count = std::min({bits - done, 8 - from % 8, 8 - to % 8});
    const int mask = (1 << count) - 1;
    const int run = (static_cast<const U8*>(src)[from / 8] >> (from % 8)) & mask;
    U8& byte = static_cast<U8*>(dst)[to / 8];
    byte = static_cast<U8>((byte & ~(mask << (to % 8))) | (run << (to % 8)));
    done += count;
  }
}

void setBits(void* dst, int dstBytes, int bits, int dstBitOffset) {
  constexpr U64 ones = ~U64{0};
  for (int done = 0; done < bits; done += 64) {
    copyBits(dst, dstBytes, &ones, sizeof ones, std::min(bits - done, 64), dstBitOffset + done, 0);
  }
}

Pelto::String toHex(std::span<const U8> value) {
  Pelto::String digits;
  for (auto byte = value.rbegin(); byte != value.rend(); ++byte) {
    digits += fmt::format("{:02x}", *byte);
  }
  // For zero the search finds no digit, and the cap keeps the last 0, which gives "0x0".
  return "0x" + digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

bool fromHex(std::string_view text, std::span<U8> value) {
  if (!text.starts_with("0x") || text.size() == 2) {
    return false;
  }
  // Leading zeros go first, so padding does not count against the width of the value.
  text.remove_prefix(std::min(text.find_first_not_of('0', 2), text.size()));
  for (U8& byte : value) {
    const std::string_view digits = text.substr(text.size() - std::min<std::size_t>(text.size(), 2));
    // Pairs come from the right, so 0x123 gives the bytes 0x23 and 0x01. Once the text is used up,
    // from_chars stores nothing, and this zero fills the higher bytes.
    byte = 0;
    if (std::from_chars(digits.begin(), digits.end(), byte, 16).ptr != digits.end()) {
      return false;
    }
    text.remove_suffix(digits.size());
  }
  return text.empty();
}

}  // namespace Detail

void maskBuf(const void* src, int srcWords, void* dst, int dstWords, const void* mask, int maskWords) {
  for (int i = 0; i < 4 * std::min({srcWords, dstWords, maskWords}); ++i) {
    static_cast<U8*>(dst)[i] = static_cast<const U8*>(src)[i] & static_cast<const U8*>(mask)[i];
  }
}
