/*
 * Packs and unpacks the first word of S-channel requests and replies. Requests have one fixed
 * layout of four fields, while the place of a reply's error flag follows the header format.
 */
#include "platform/duve/SchanMessage.h"

#include <cstring>

#include "platform/framework/Assert.h"

namespace SchanAccel {
namespace {

struct HeaderField {
  // The shift binds tighter than the mask, so the field is moved down before it is cut to its
  // width.
  U32 get(U32 word) const { return word >> offset & max(); }
  U32 put(U32 value) const {
    QEL_ASSERT(value <= max(), value << " does not fit the " << width << " bits of an S-channel header field");
    return value << offset;
  }
  U32 max() const { return (1U << width) - 1; }

  int offset;
  int width;
};

// The four fields fill bits 0 to 31 without overlapping, so `encode` can simply OR them. Opcode 7
// becomes 0x1C000000.
constexpr HeaderField opcodeField{26, 6};
constexpr HeaderField dstBlkField{14, 12};
constexpr HeaderField accTypeField{8, 6};
constexpr HeaderField dataBytesField{0, 8};

U32 errorFlag(U32 headerFormat) {
  switch (headerFormat) {
    case 3:
    case 4: return 1U << 6;
    case 6:
    case 7: return 1U << 3;
    // Other formats have no flag, so their replies never count as errors.
    default: return 0;
  }
}

}  // namespace

RequestHeader RequestHeader::decode(U32 word) {
  return {opcodeField.get(word), accTypeField.get(word), dstBlkField.get(word), dataBytesField.get(word)};
}

U32 RequestHeader::encode() const {
  return opcodeField.put(opcode) | accTypeField.put(accType) | dstBlkField.put(dstBlk) | dataBytesField.put(dataBytes);
}

U32 replyHeader(U32 headerFormat, U32 requestOpcode, bool error) {
  // A table read, 7, is answered with 8; the mask wraps 63 to 0.
  const U32 acknowledgement = (requestOpcode + 1) & opcodeField.max();
  return opcodeField.put(acknowledgement) | (error ? errorFlag(headerFormat) : 0);
}

bool replyHasError(U32 headerFormat, const U8* reply) {
  U32 header = 0;
  std::memcpy(&header, reply, sizeof header);
  return (header & errorFlag(headerFormat)) != 0;
}

}  // namespace SchanAccel
