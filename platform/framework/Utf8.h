#pragma once

#include <cstddef>
#include <string_view>

namespace Qel {

/// Stands for a byte that starts no well-formed UTF-8 sequence.
inline constexpr char32_t notUtf8 = 0x110000;

struct CodePoint {
  char32_t point;
  /// Its bytes in the text.
  std::size_t size;
};

/// The code point that starts at `at`. An overlong form, a surrogate, a value past U+10FFFF, a sequence cut short or a
/// stray continuation byte is `notUtf8`, one byte long.
CodePoint decodeUtf8(std::string_view text, std::size_t at);

/// Where the first byte that is not well-formed UTF-8 lies; `npos` if there is none.
std::size_t firstNotUtf8(std::string_view text);

}  // namespace Qel
