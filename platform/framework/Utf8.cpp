/*
 * Decodes UTF-8 strictly, one code point at a time, by a table of lead bytes and the second bytes
 * each allows. The search for a bad byte steps through the text by the decoded sizes.
 */
#include "platform/framework/Utf8.h"

#include <algorithm>
#include <iterator>

namespace Qel {

CodePoint decodeUtf8(std::string_view text, std::size_t at) {
  // Past the end this gives 0, which is no continuation byte, so a sequence cut short fails the
  // checks below. An `at` beyond the text would decode as a NUL.
  const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U; };
  // The lead bytes of each length, and the range of the second byte that leaves out what is not well-formed.
  struct Form {
    unsigned first, last;
    std::size_t size;
    unsigned low, high;
  };
  static constexpr Form forms[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                   {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                   {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                   {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
  const unsigned lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  const auto form = std::ranges::find_if(forms, [lead](const Form& f) { return lead >= f.first && lead <= f.last; });
  if (form == std::end(forms) || byte(1) < form->low || byte(1) > form->high) {
    return {notUtf8, 1};
  }
  // Keeps the lead's payload bits. For E2 82 AC that is 2, then 0x82, then 0x20AC.
  char32_t point = lead & (0x7FU >> form->size);
  for (std::size_t i = 1; i < form->size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {notUtf8, 1};
    }
    point = point << 6 | (byte(i) & 0x3F);
  }
  return {point, form->size};
}

std::size_t firstNotUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint next = decodeUtf8(text, at);
    if (next.point == notUtf8) {
      return at;
    }
    at += next.size;
  }
  return std::string_view::npos;
}

}  // namespace Qel
