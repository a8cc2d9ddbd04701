#pragma once

#include "platform/duve/AsicBase.h"
#include "platform/duve/ExactMatch.h"

// Filling an S-channel message from an accessor. `identifier` is the core, or the NIF port of a MAC register. An entry
// that the chip does not have is fatal.

namespace Hardware::Duve::Mivo {

enum MivoEmDbsCmdCode : U8 { emDbsInsert = 0, emDbsDelete = 1, emDbsLookup = 2 };

/// The value of an exact-match entry's command field.
VoveDed::EmCommand mdbEmDbsCmdCode(MivoEmDbsCmdCode code);

/// Clears the message and makes it a table write, a register write or a table read. For a write it attaches the
/// accessor to the message, so that the caller sets the fields in place.
void tableInitAndFillCmd(AsicUtils::BcmAsicBase* accessor, const ZoreRavurIdorav* cmd,
                         SchanAccel::schan_xmsg_user_* msg, U32 opcode, U32 offset, U16 arrayIndex, U16 identifier);

/// Makes a cleared message a register read.
void fillRegisterReadCmd(const AsicUtils::BcmAsicBase* accessor, const ZoreRavurIdorav* cmd,
                         SchanAccel::schan_xmsg_user_* msg, U16 identifier, std::string_view assertion);

/// Makes a cleared message a read of `numEntries` entries from `offset` on into the DMA memory at `dmaAddr`.
void fillBulkCmd(AsicUtils::BcmAsicBase* accessor, const ZoreRavurIdorav* cmd, SchanAccel::schan_xmsg_user_* msg,
                 U32 opcode, U32 offset, U16 arrayIndex, U64 dmaAddr, U32 numEntries, ChipType chipType, U16 coreId);

/// Gives a cleared message the header of an exact-match command, and attaches the accessor to its entry.
void emTableInitAndFillCmd(AsicUtils::BcmAsicBase* accessor, const ZoreRavurIdorav* cmd,
                           SchanAccel::schan_xmsg_user_* msg, U32 opcode, U32 entry, U16 arrayIndex, U16 identifier);

}  // namespace Hardware::Duve::Mivo
