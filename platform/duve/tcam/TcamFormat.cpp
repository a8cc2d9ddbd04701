/*
 * Converts between an entry's joined action bits and its 32-bit words, which leave a gap at the
 * invalid bit, and computes where entries lie in the chip.
 */
#include "platform/duve/tcam/TcamFormat.h"

namespace Hardware::Duve {
namespace {

constexpr U32 bitsBelowInvalidBit = invalidActionWord - 1;

constexpr U32 tcamBlock = static_cast<U32>(Block::tcam);
constexpr U32 keyMemoryBase = 0x00100000;
constexpr U32 actionMemoryBase = 0x00200000;

}  // namespace

TcamActionWords toActionWords(const Raw128& actionBits) {
  TcamActionWords words{};
  int offset = 0;
  for (U32& word : words) {
    const auto bits = static_cast<U32>(actionBits.bits(offset, actionBitsPerWord));
    // Bits from 24 up move one place higher, which keeps the invalid bit clear: 0x01000000 becomes
    // 0x02000000.
    word = (bits & bitsBelowInvalidBit) | (bits & ~bitsBelowInvalidBit) << 1;
    offset += actionBitsPerWord;
  }
  return words;
}

Raw128 toActionBits(const TcamActionWords& words) {
  Raw128 actionBits;
  int offset = 0;
  for (const U32 word : words) {
    if ((word & invalidActionWord) == 0) {
      actionBits.bitsIs(offset, actionBitsPerWord, (word & bitsBelowInvalidBit) | (word & ~bitsBelowInvalidBit) >> 1);
    }
    // An ignored word still takes up its 31 bits, so the words after it keep their positions.
    offset += actionBitsPerWord;
  }
  return actionBits;
}

AsicUtils::SchanAddress tcamSchanAddress(U16 core, TcamMemory memory, U16 bank, U32 offset) {
  const U32 base = memory == TcamMemory::key ? keyMemoryBase : actionMemoryBase;
  return {.schanAddr = base + bank * VazaVivo::entriesPerBank + offset, .accType = core, .dstBlk = tcamBlock};
}

}  // namespace Hardware::Duve
