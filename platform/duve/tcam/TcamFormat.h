#pragma once

#include <algorithm>
#include <span>

#include "platform/duve/Bits.h"
#include "platform/duve/Catalogue.h"
#include "platform/entities/VazaVivo.h"

// How keys and actions lie in a chip's TCAM, and where.

namespace Hardware::Duve {

/// A bank holds 160 bits of a key.
inline constexpr U32 keyBytesPerBank = 20;
/// Key bank b has the action banks 2b and 2b + 1, each with one 32-bit word for every entry.
inline constexpr U32 actionBanksPerBank = 2;

constexpr U16 firstActionBank(U16 bank) { return bank * actionBanksPerBank; }
constexpr U16 actionBanksPerEntry(VazaVivo::DbKeySize keySize) { return banksPerEntry(keySize) * actionBanksPerBank; }

namespace Impl {

/// An image of one bank's share of an entry: the key bytes, in the wide form the mask bytes, and a word of flags.
template <std::size_t Size>
struct TcamEntry {
  static constexpr U8 validFlag = 0x01;
  static constexpr U8 doubleKeyFlag = 0x02;

  std::span<const U8> key() const { return std::span(bytes).first(keyBytesPerBank); }
  std::span<const U8> mask() const { return std::span(bytes).template subspan<keyBytesPerBank, keyBytesPerBank>(); }
  U8& flags() { return bytes[Size - sizeof(U32)]; }
  bool valid() const { return (bytes[Size - sizeof(U32)] & validFlag) != 0; }

  std::array<U8, Size> bytes{};
};

}  // namespace Impl

/// What the chip is written with.
using WideTcamEntry = Impl::TcamEntry<44>;
/// The key without its mask, as an audit of the TCAM would compare it.
using NarrowTcamEntry = Impl::TcamEntry<24>;

/// One word for each action bank of an entry. A key that fits one bank has only the first two.
using TcamActionWords = std::array<U32, 2 * actionBanksPerBank>;

/// An action word with this bit is ignored. The other 31 bits of an entry's words, joined, are its action bits.
inline constexpr U32 invalidActionWord = 0x01000000;
inline constexpr int actionBitsPerWord = 31;

TcamActionWords toActionWords(const Raw128& actionBits);
Raw128 toActionBits(const TcamActionWords& words);

/// A TCAM has its keys in one memory and its action words in another.
enum class TcamMemory : U8 { key, action };

constexpr U32 entryBytes(TcamMemory memory) { return memory == TcamMemory::key ? sizeof(WideTcamEntry) : sizeof(U32); }

/// Where an entry of a key bank or an action bank lies in the chip. A bank's entries have consecutive addresses.
AsicUtils::SchanAddress tcamSchanAddress(U16 core, TcamMemory memory, U16 bank, U32 offset);

}  // namespace Hardware::Duve
