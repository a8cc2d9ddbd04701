/*
 * Keeps a set of FAPs as bits in 64-bit words and converts it to and from its two text forms.
 * Members are changed and tested one at a time, while the set operators work on whole words.
 */
#include "platform/duve/Fapmask.h"

#include <bit>
#include <charconv>

#include "platform/duve/Bits.h"
#include "platform/framework/Codec.h"

namespace SchanAccel {

Fapmask Fapmask::of(U32 fap) {
  Fapmask mask;
  mask.fapIdIs(fap, true);
  return mask;
}

Fapmask Fapmask::allFaps() {
  Fapmask mask;
  mask.words_.fill(~U64{0});
  return mask;
}

void Fapmask::fapIdIs(U32 fap, bool member) {
  // The null id is ruled out because it would index past the last word. The XOR flips the bit only
  // if it differs from what is asked: adding FAP 70 flips bit 6 of word 1, and adding it again
  // does nothing.
  if (FapId(fap).valid() && has(fap) != member) {
    words_[fap / wordBits] ^= U64{1} << (fap % wordBits);
  }
}

bool Fapmask::has(U32 fap) const {
  return FapId(fap).valid() && ((words_[fap / wordBits] >> (fap % wordBits)) & 1) != 0;
}

std::vector<Hardware::Duve::FapId> Fapmask::fapIds() const {
  std::vector<Hardware::Duve::FapId> faps;
  for (U32 index = 0; index < words_.size(); ++index) {
    // Each step clears the lowest set bit, so 0b1010 yields 1, then 3, and the loop runs once per
    // member.
    for (U64 word = words_[index]; word != 0; word &= word - 1) {
      faps.emplace_back(index * wordBits + static_cast<U32>(std::countr_zero(word)));
    }
  }
  return faps;
}

Hardware::Duve::FapId Fapmask::firstFapId() const { return empty() ? Hardware::Duve::FapId() : fapIds().front(); }

Fapmask& Fapmask::operator|=(const Fapmask& other) {
  std::ranges::transform(words_, other.words_, words_.begin(), [](U64 own, U64 added) { return own | added; });
  return *this;
}

// Removing all that the other mask lacks leaves the intersection.
Fapmask& Fapmask::operator&=(const Fapmask& other) { return *this -= allFaps() - other; }

Fapmask& Fapmask::operator-=(const Fapmask& other) {
  std::ranges::transform(words_, other.words_, words_.begin(), [](U64 own, U64 taken) { return own & ~taken; });
  return *this;
}

std::optional<Fapmask> Fapmask::parse(std::string_view text) {
  Fapmask mask;
  if (text.empty()) {
    return mask;
  }
  if (text.starts_with("0x")) {
    const auto bits = Raw<8 * sizeof mask.words_>::parse(text);
    if (!bits) {
      return std::nullopt;
    }
    mask.words_ = std::bit_cast<decltype(mask.words_)>(bits->bytes);
    return mask;
  }
  for (const Pelto::String& digits : Qel::splitAtCommas(text)) {
    U32 fap = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fap);
    // The whole item must be a number, so "3x", " 3" and an empty item fail the parse. The range
    // is checked before `fapIdIs`, which would throw.
    if (error != std::errc() || end != digits.data() + digits.size() || fap > FapId::max) {
      return std::nullopt;
    }
    mask.fapIdIs(fap, true);
  }
  return mask;
}

Pelto::String Fapmask::stringValue() const {
  Pelto::String text;
  for (const auto fap : fapIds()) {
    text += (text.empty() ? "" : ",") + Qel::valueToString(fap);
  }
  return text;
}

Pelto::String Fapmask::keyFieldText() const { return std::bit_cast<Raw<8 * sizeof words_>>(words_).stringValue(); }

}  // namespace SchanAccel
