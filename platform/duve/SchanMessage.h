#pragma once

#include <array>
#include <span>

#include "platform/framework/Types.h"

// What travels over the S-channel, the bus through which a chip's tables and registers are reached.

namespace SchanAccel {

enum Opcode : U32 {
  opcodeNone = 0,  ///< An all-zero message, which the chip ignores.
  opcodeBulkRead = 5,
  opcodeTableRead = 7,
  opcodeTableWrite = 9,
  opcodeRegisterRead = 11,
  opcodeRegisterWrite = 13,
  opcodeBulkWrite = 15,
  opcodeExactMatch = 53,
  /// Deletes the entries of one application from a physical exact-match table.
  opcodeExactMatchFlush = 55,
  opcodeNop = 59,
};

inline constexpr U32 wordBytes = 4;

/// Word 0 of a request.
struct RequestHeader {
  static RequestHeader decode(U32 word);
  U32 encode() const;

  U32 opcode = opcodeNone;
  U32 accType = 0;
  U32 dstBlk = 0;
  U32 dataBytes = 0;
};

/// Word 0 of a reply. Where it keeps its error flag, if it has one, depends on the header format.
U32 replyHeader(U32 headerFormat, U32 requestOpcode, bool error);
bool replyHasError(U32 headerFormat, const U8* reply);

/// One request. Its reply overwrites it.
struct schan_xmsg_user_ {
  static constexpr U32 size = 128;

  static constexpr U32 headerWord = 0;
  /// The S-channel address; in an exact-match request, the physical table.
  static constexpr U32 addressWord = 1;
  /// Where the image begins: in a write, in an exact-match request, and in a reply.
  static constexpr U32 imageWord = 2;
  static constexpr U32 exactMatchImageWord = 7;
  static constexpr U32 replyImageWord = 1;
  /// A bulk transfer's bus address (low word first), the length of an entry in bytes, and the number of entries.
  static constexpr U32 bulkBusAddressWord = 2;
  static constexpr U32 bulkEntryBytesWord = 4;
  static constexpr U32 bulkEntryCountWord = 6;
  /// A flush's application id and the mask under which entries must match it.
  static constexpr U32 flushAppIdWord = 2;
  static constexpr U32 flushAppIdMaskWord = 3;
  /// The lengths of the requests that carry no image.
  static constexpr U32 readWords = 2;
  static constexpr U32 bulkReadWords = 7;
  static constexpr U32 flushWords = 4;

  /// The bytes from a word to the end of the message.
  std::span<U8> from(U32 firstWord) {
    return std::span(reinterpret_cast<U8*>(word.data()), size).subspan(firstWord * wordBytes);
  }

  void bulkTransferIs(U64 busAddress, U32 entryBytes, U32 entryCount) {
    word[bulkBusAddressWord] = static_cast<U32>(busAddress);
    word[bulkBusAddressWord + 1] = static_cast<U32>(busAddress >> 32);
    word[bulkEntryBytesWord] = entryBytes;
    word[bulkEntryCountWord] = entryCount;
  }

  std::array<U32, size / wordBytes> word{};
};

}  // namespace SchanAccel
