#include "platform/framework/Bitmap.h"

#include <algorithm>
#include <bit>

#include "platform/framework/Assert.h"

namespace Ruk {
namespace {

constexpr U32 wordBits = 64;

constexpr U32 wordsFor(U32 bits) { return bits / wordBits + (bits % wordBits != 0 ? 1 : 0); }

std::vector<U64> filledWords(U32 bits, bool set) {
  std::vector<U64> words(wordsFor(bits), set ? ~U64{0} : 0);
  if (bits % wordBits != 0) {
    words.back() >>= wordBits - bits % wordBits;
  }
  return words;
}

void assign(std::vector<U64>& words, U32 position, bool set) {
  const U64 mask = U64{1} << (position % wordBits);
  U64& word = words[position / wordBits];
  word = set ? word | mask : word & ~mask;
}

/// The lowest set bit at or above `position` within that position's word.
std::optional<U32> findInWord(const std::vector<U64>& words, U32 position) {
  const U64 rest = words[position / wordBits] >> (position % wordBits);
  return rest != 0 ? std::optional(position + static_cast<U32>(std::countr_zero(rest))) : std::nullopt;
}

}  // namespace

HBitmap::HBitmap(U32 firstIndex, U32 size, bool initiallySet)
    : firstIndex_(firstIndex),
      size_(size),
      setCount_(initiallySet ? size : 0),
      words_(filledWords(size, initiallySet)),
      nonZeroWords_(filledWords(wordsFor(size), initiallySet)) {}

bool HBitmap::bit(U32 index) const {
  const U32 position = index - firstIndex_;
  return contains(index) && ((words_[position / wordBits] >> (position % wordBits)) & 1) != 0;
}

void HBitmap::bitIs(U32 index, bool set) {
  QEL_ASSERT(contains(index), "bit " << index);
  if (bit(index) != set) {
    const U32 position = index - firstIndex_;
    assign(words_, position, set);
    assign(nonZeroWords_, position / wordBits, words_[position / wordBits] != 0);
    set ? ++setCount_ : --setCount_;
  }
}

std::optional<U32> HBitmap::findSet(U32 from) const {
  const U32 position = std::max(from, firstIndex_) - firstIndex_;
  if (position >= size_) {
    return std::nullopt;
  }
  if (const auto found = findInWord(words_, position)) {
    return firstIndex_ + *found;
  }
  for (U32 word = position / wordBits + 1; word < words_.size(); word += wordBits - word % wordBits) {
    if (const auto found = findInWord(nonZeroWords_, word)) {
      return firstIndex_ + *findInWord(words_, *found * wordBits);
    }
  }
  return std::nullopt;
}

std::optional<U32> NumAllocator::alloc() {
  const auto number = free_.findSet();
  if (number) {
    free_.bitIs(*number, false);
  }
  return number;
}

bool NumAllocator::reserve(U32 number) {
  const bool wasFree = free_.bit(number);
  if (wasFree) {
    free_.bitIs(number, false);
  }
  return wasFree;
}

void NumAllocator::free(U32 number) {
  if (free_.contains(number)) {
    free_.bitIs(number, true);
  }
}

}  // namespace Ruk
