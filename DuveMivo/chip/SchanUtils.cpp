/*
 * Builds S-channel messages in steps that the fillers share: the accessor resolves a core or port,
 * entry and array index into an address, access type and destination block, and the command then
 * writes its header from these. Writes and exact-match commands also attach the accessor to the
 * message's image words, so the message must outlive the caller's use of the accessor's fields.
 * Only `tableInitAndFillCmd` clears the message itself; the others rely on the caller having done
 * so.
 */
#include "DuveMivo/chip/SchanUtils.h"

#include "DuveMivo/chip/DuveMivoSchanCmd.h"
#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SchanUtils");

using AsicUtils::BcmAsicBase;
using AsicUtils::SchanAddress;
using Message = SchanAccel::schan_xmsg_user_;

// `assertion` is the text reported when the accessor cannot resolve the address, which lets a
// caller name its own check.
SchanAddress addressOf(const BcmAsicBase& accessor, U16 identifier, U32 entry, U16 arrayIndex,
                       std::string_view assertion = "res") {
  SchanAddress at;
  QEL_ASSERT_AS(accessor.getSchanAddress(at.schanAddr, at.accType, at.dstBlk, identifier, entry, arrayIndex),
                assertion);
  return at;
}

// The accessor's width counts words, so a width of 5 gives five times `wordBytes`.
U32 imageBytes(const BcmAsicBase& accessor) { return accessor.width() * SchanAccel::wordBytes; }

void requireTable(const BcmAsicBase& accessor) { QEL_ASSERT_AS(accessor.isTable(), "isTable()"); }

/// The header and address of a read that carries no length.
void fillRead(const ZoreRavurIdorav& cmd, Message* msg, U32 opcode, const SchanAddress& at) {
  TRACE_TO(cmdRingTrace, 8, "schanAddr: {:#x} accType: {:#x} dstBlk: {:#x}", at.schanAddr, at.accType, at.dstBlk);
  cmd.fillCmdletHeader(msg, opcode, at.accType, at.dstBlk, 0);
  msg->word[Message::addressWord] = at.schanAddr;
}

}  // namespace

VoveDed::EmCommand mdbEmDbsCmdCode(MivoEmDbsCmdCode code) {
  // Indexed by the enumerator's value, so the order must match `MivoEmDbsCmdCode`: `emDbsDelete`
  // is 1 and picks the second element. The assertion keeps larger values from reading past the
  // end.
  constexpr VoveDed::EmCommand commands[] = {VoveDed::emInsert, VoveDed::emDelete, VoveDed::emLookup};
  QEL_ASSERT(code <= emDbsLookup, "exact-match command code " << code);
  return commands[code];
}

void tableInitAndFillCmd(BcmAsicBase* accessor, const ZoreRavurIdorav* cmd, Message* msg, U32 opcode, U32 offset,
                         U16 arrayIndex, U16 identifier) {
  TRACE(8, "opcode: {:#x} offset: {:#x} arrayIndex: {:#x} coreId: {:#x}", opcode, offset, arrayIndex, identifier);
  *msg = {};
  // Any opcode but a register write requires a table accessor. A register has no entries, so
  // `offset` is ignored for it and entry 0 is resolved.
  const bool isRegister = opcode == SchanAccel::opcodeRegisterWrite;
  QEL_ASSERT_AS(accessor->isTable() != isRegister, isRegister ? "!isTable()" : "isTable()");
  const SchanAddress at = addressOf(*accessor, identifier, isRegister ? 0 : offset, arrayIndex);
  const U32 length = imageBytes(*accessor);
  // A table read carries no image in its message, so nothing is attached, though its header still
  // gets the image length.
  if (isRegister || opcode == SchanAccel::opcodeTableWrite) {
    accessor->attachBuf(msg->from(Message::imageWord).data(), length);
  }
  cmd->fillCmdletHeader(msg, opcode, at.accType, at.dstBlk, length);
  msg->word[Message::addressWord] = at.schanAddr;
}

void fillRegisterReadCmd(const BcmAsicBase* accessor, const ZoreRavurIdorav* cmd, Message* msg, U16 identifier,
                         std::string_view assertion) {
  fillRead(*cmd, msg, SchanAccel::opcodeRegisterRead, addressOf(*accessor, identifier, 0, 0, assertion));
}

void fillBulkCmd(BcmAsicBase* accessor, const ZoreRavurIdorav* cmd, Message* msg, U32 opcode, U32 offset,
                 U16 arrayIndex, U64 dmaAddr, U32 numEntries, ChipType chipType, U16 coreId) {
  TRACE_TO(cmdRingTrace, 8,
           "opcode: {:#x} offset: {:#x} arrayIndex: {:#x} dmamemAddr: {:#x} numEntries: {} chipType: {} coreId: {}",
           opcode, offset, arrayIndex, dmaAddr, numEntries, chipType, coreId);
  requireTable(*accessor);
  fillRead(*cmd, msg, opcode, addressOf(*accessor, coreId, offset, arrayIndex));
  // The length passed is that of a single entry; the number of entries goes separately. The header
  // itself was filled with length 0.
  msg->bulkTransferIs(dmaAddr, imageBytes(*accessor), numEntries);
}

void emTableInitAndFillCmd(BcmAsicBase* accessor, const ZoreRavurIdorav* cmd, Message* msg, U32 opcode, U32 entry,
                           U16 arrayIndex, U16 identifier) {
  requireTable(*accessor);
  const SchanAddress at = addressOf(*accessor, identifier, entry, arrayIndex);
  // The image starts at a different word here than in a plain table write, so the two fillers are
  // not interchangeable.
  accessor->attachBuf(msg->from(Message::exactMatchImageWord).data(), imageBytes(*accessor));
  cmd->fillCmdletHeader(msg, opcode, at.accType, at.dstBlk, imageBytes(*accessor));
}

}  // namespace Hardware::Duve::Mivo
