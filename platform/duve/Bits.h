#pragma once

#include <array>
#include <bit>
#include <compare>
#include <optional>
#include <span>
#include <string_view>

#include "platform/framework/Types.h"

// Throughout, bit b of an image is bit b % 8 of byte b / 8, which is how the chips' 32-bit words lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace Detail {

/// Copies `bits` bits and leaves the rest of `dst` as it is. Both runs must lie inside their buffers.
void copyBits(void* dst, int dstBytes, const void* src, int srcBytes, int bits, int dstBitOffset, int srcBitOffset);
/// Sets a run of bits to 1.
void setBits(void* dst, int dstBytes, int bits, int dstBitOffset);

Pelto::String toHex(std::span<const U8> value);
bool fromHex(std::string_view text, std::span<U8> value);

}  // namespace Detail

/// Writes `src` AND `mask` into `dst`, over as many 32-bit words as all three have.
void maskBuf(const void* src, int srcWords, void* dst, int dstWords, const void* mask, int maskWords);

/// A value that is too wide for an integer; zero to begin with.
template <int Bits>
struct Raw {
  static constexpr int size() { return Bits / 8; }
  U8* data() { return bytes.data(); }
  const U8* data() const { return bytes.data(); }
  U8& operator[](std::size_t byte) { return bytes[byte]; }
  U8 operator[](std::size_t byte) const { return bytes[byte]; }

  /// A run of at most 64 bits.
  U64 bits(int offset, int width) const {
    U64 value = 0;
    Detail::copyBits(&value, sizeof value, data(), size(), width, 0, offset);
    return value;
  }
  void bitsIs(int offset, int width, U64 value) {
    Detail::copyBits(data(), size(), &value, sizeof value, width, offset, 0);
  }

  /// "0x" and the hexadecimal digits, without leading zeros.
  Pelto::String stringValue() const { return Detail::toHex(bytes); }
  /// Nothing if `text` is not of that form, or needs more bits.
  static std::optional<Raw> parse(std::string_view text) {
    Raw value;
    return Detail::fromHex(text, value.bytes) ? std::optional(value) : std::nullopt;
  }

  auto operator<=>(const Raw&) const = default;

  std::array<U8, Bits / 8> bytes{};
};

using Raw128 = Raw<128>;
using Raw256 = Raw<256>;
using Raw512 = Raw<512>;
using Raw1024 = Raw<1024>;
using Raw8192 = Raw<8192>;
