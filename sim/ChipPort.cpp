/*
 * Carries out one S-channel request on one chip's `ChipStore`. `executeRequest` wraps the message
 * in a short-lived `Request`, whose constructor decodes the header; `execute` then picks a handler
 * by opcode. Writes take their image from the message and reads put theirs into it, while bulk
 * transfers move entries between the store and a buffer on the bus. Exact-match requests first
 * need a layout, found from the physical table or the image itself, to learn the key and command.
 * The result is the error state.
 */
#include "sim/ChipPort.h"

#include <algorithm>

#include "platform/duve/Dmamem.h"
#include "platform/duve/ExactMatch.h"
#include "sim/ChipStore.h"

namespace Sim {
namespace {

using namespace SchanAccel;
using Message = schan_xmsg_user_;

struct ExactMatchLayout {
  Pelto::String name;
  std::vector<AsicUtils::FieldInfo> fields;

  U64 field(std::string_view fieldName, std::span<const U8> image) const {
    return std::ranges::find(fields, fieldName, &AsicUtils::FieldInfo::name)->decode(image).bits(0, 64);
  }
};

// The physical table alone settles the first case. Otherwise the catalogue is searched in its
// order and the first class that recognises the image wins, so the image must already hold the
// entry.
std::optional<ExactMatchLayout> layoutOf(Hardware::ChipType chipType, U32 physicalTable, std::span<const U8> image) {
  using Hardware::Duve::ExemEntry;
  if (physicalTable == ExemEntry::physicalTable) {
    return ExactMatchLayout{ExemEntry::layoutName, ExemEntry::fields()};
  }
  for (const AsicUtils::AccessorClass* candidate : AsicUtils::Catalogue::all()) {
    if (candidate->recognises(chipType, image)) {
      return ExactMatchLayout{Pelto::String(candidate->name()), candidate->fields(chipType)};
    }
  }
  return std::nullopt;
}

class Request {
 public:
  Request(ChipStore& chip, Message& message, U32 words, EntriesWritten* written)
      : chip_(chip),
        message_(message),
        words_(words),
        header_(RequestHeader::decode(word(Message::headerWord))),
        written_(written) {}

  AccelErrorState execute(Hardware::Duve::DmaMemory& bus) {
    switch (header_.opcode) {
      case opcodeTableWrite:
      case opcodeRegisterWrite: return write();
      case opcodeTableRead:
      case opcodeRegisterRead: return read();
      case opcodeBulkRead:
      case opcodeBulkWrite: return bulkTransfer(bus);
      case opcodeExactMatch: return exactMatch();
      case opcodeExactMatchFlush: return exactMatchFlush();
      case opcodeNop: return accelErrorNone;
      // An unknown opcode still succeeds if the whole message equals a default-constructed one;
      // with anything else in it, the message is bad.
      default: return message_.word == Message().word ? accelErrorNone : accelErrorBadMessage;
    }
  }

 private:
  U32 word(U32 index) const { return message_.word[index]; }

  // Only the two register opcodes address registers, so bulk transfers go to tables. `entry`
  // counts on from the address word: entry 3 of a transfer at 0x40 lies at 0x43.
  ChipStore::Location location(U32 entry = 0) const {
    const bool isRegister = header_.opcode == opcodeRegisterWrite || header_.opcode == opcodeRegisterRead;
    return {!isRegister, header_.dstBlk, header_.accType, word(Message::addressWord) + entry};
  }

  /// Nothing unless the request's length covers all that its header announces.
  std::optional<std::span<U8>> image(U32 firstWord) const {
    // The header's `dataBytes` is checked against both the words sent and the size of a message.
    // With 4-byte words, 8 bytes from word 2 need a request of 4 words; one of 3 words gives
    // nothing.
    if (firstWord * wordBytes + header_.dataBytes > std::min(words_ * wordBytes, Message::size)) {
      return std::nullopt;
    }
    return message_.from(firstWord).first(header_.dataBytes);
  }

  AccelErrorState write() {
    const auto entry = image(Message::imageWord);
    if (!entry) {
      return accelErrorBadMessage;
    }
    // If the header announces no data the image is empty, which clears the entry.
    chip_.write(location(), *entry);
    noteWritten(location());
    return accelErrorNone;
  }

  AccelErrorState read() {
    if (words_ < Message::readWords) {
      return accelErrorBadMessage;
    }
    const std::span<U8> reply = message_.from(Message::replyImageWord);
    // The store returns a copy, made before the first byte is overwritten, so the reply may cover
    // the address word it was looked up with.
    std::ranges::copy(chip_.read(location(), reply.size()), reply.begin());
    return accelErrorNone;
  }

  AccelErrorState bulkTransfer(Hardware::Duve::DmaMemory& bus) {
    const U32 entryBytes = word(Message::bulkEntryBytesWord);
    const U32 count = word(Message::bulkEntryCountWord);
    if (words_ < Message::bulkReadWords || entryBytes == 0 || count == 0) {
      return accelErrorBadMessage;
    }
    // The low word comes first: words 0x20 and 0x1 make the address 0x100000020.
    const U64 busAddress = U64{word(Message::bulkBusAddressWord + 1)} << 32 | word(Message::bulkBusAddressWord);
    const std::span<U8> buffer = bus.at(busAddress, U64{entryBytes} * count);
    if (buffer.empty()) {
      return accelErrorBadBusAddress;
    }
    for (U32 entry = 0; entry < count; ++entry) {
      const std::span<U8> image = buffer.subspan(entry * entryBytes, entryBytes);
      if (header_.opcode == opcodeBulkWrite) {
        chip_.write(location(entry), image);
        noteWritten(location(entry));
      } else {
        std::ranges::copy(chip_.read(location(entry), entryBytes), image.begin());
      }
    }
    return accelErrorNone;
  }

  AccelErrorState exactMatch() {
    if (!image(Message::exactMatchImageWord)) {
      return accelErrorBadMessage;
    }
    const U32 physicalTable = word(Message::addressWord);
    // Unlike the length check above, this runs to the end of the message, and an insert stores all
    // of it.
    const std::span<const U8> entry = message_.from(Message::exactMatchImageWord);
    const auto layout = layoutOf(chip_.chipType(), physicalTable, entry);
    if (!layout) {
      return accelErrorBadMessage;
    }
    const ChipStore::ExactMatchKey key{layout->name, physicalTable, layout->field("key", entry)};
    switch (layout->field("command", entry)) {
      case VoveDed::emInsert:
        chip_.exactMatch()[key].assign(entry.begin(), entry.end());
        noteWritten(key);
        return accelErrorNone;
      case VoveDed::emDelete:
        chip_.exactMatch().erase(key);
        noteWritten(key);
        return accelErrorNone;
      case VoveDed::emLookup: return accelErrorNone;
      default: return accelErrorBadMessage;
    }
  }

  /// Deletes the entries of the physical table whose layout carries a matching application id.
  AccelErrorState exactMatchFlush() {
    if (words_ < Message::flushWords) {
      return accelErrorBadMessage;
    }
    const U32 physicalTable = word(Message::addressWord);
    const U32 mask = word(Message::flushAppIdMaskWord);
    const U32 appId = word(Message::flushAppIdWord) & mask;
    // Both sides are masked: with mask 0xFF00, a request for 0x1234 deletes an entry with 0x12FF.
    // A mask of 0 matches whatever id is there. Entries whose layout is not in the catalogue, or
    // has no `appId` on this chip, stay.
    std::erase_if(chip_.exactMatch(), [&](const auto& stored) {
      const auto& [key, image] = stored;
      const AsicUtils::AccessorClass* layout = AsicUtils::Catalogue::find(key.layout);
      const auto field = layout ? layout->field(chip_.chipType(), "appId") : std::nullopt;
      return key.physicalTable == physicalTable && field && (field->decode(image).bits(0, 32) & mask) == appId;
    });
    return accelErrorNone;
  }

  // An entry written with zeros is noted too, although the store then drops it.
  void noteWritten(const ChipStore::Location& location) {
    if (written_) {
      written_->locations.insert(location);
    }
  }
  void noteWritten(const ChipStore::ExactMatchKey& key) {
    if (written_) {
      written_->keys.insert(key);
    }
  }

  ChipStore& chip_;
  Message& message_;
  U32 words_;
  // Must stay declared after `message_`, which its initializer reads through `word`. Being a copy,
  // it still holds the request when a reply overwrites the message.
  RequestHeader header_;
  EntriesWritten* written_;
};

}  // namespace

AccelErrorState executeRequest(ChipStore& chip, Message& message, U32 requestWords, Hardware::Duve::DmaMemory& bus,
                               EntriesWritten* written) {
  return Request(chip, message, requestWords, written).execute(bus);
}

}  // namespace Sim
