/*
 * Builds what a TCAM entry consists of: key and mask images for a bank, and action words packed by
 * the layout of the entry's database. Each action value is stored with an extra bit directly above
 * it that marks it as set, which lets `decode` tell a zero value from an absent one. `buildAction`
 * and `decode` share the same bounds check, so they agree on which fields can exist.
 */
#include "platform/duve/tcam/ZavaRurera.h"

#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("ZavaRurera");

namespace Hardware::Duve {
namespace {

/// Whether `number` is an `Id` other than its null.
template <class Id>
bool names(U32 number) {
  // The range is checked first, so no `Id` is built from a number outside it.
  return Id::inRange(number) && Id(number).valid();
}

bool leadsSomewhere(const DestinationId& destination) {
  const U32 number = destination.destination();
  switch (destination.idType()) {
    case DestinationId::idTypeSysPort: return names<SystemPhyPortId>(number);
    case DestinationId::idTypeLag:
      return names<LagNumber>(number) && destination.partition() != LagPartition::partitionUndefined_;
    case DestinationId::idTypeMulticast: return names<MulticastId>(number);
    default: return true;
  }
}

}  // namespace

U32 tapAggTcamDestination(const DestinationId& destination, FapType fapType) {
  const U32 encoded = destination.encodedDestId(fapType);
  // Both checks are needed: a destination can name something and still have no encoding for this
  // type of FAP.
  const bool forwards = leadsSomewhere(destination) && encoded != DestinationId::encodedNone;
  return forwards ? encoded : DestinationId(DestinationId::idTypeDrop, DestinationId::destDrop).encodedDestId(fapType);
}

namespace ZavaRurera {
namespace {

/// Whether the action and the bit that marks it as set lie within the action words of the database's entries.
bool isWithinEntry(const VazaVivo::ActionInfo& info, const VazaVivo::TcamDbInfo& dbInfo) {
  const U32 actionBits = actionBanksPerEntry(dbInfo.keySize()) * actionBitsPerWord;
  // The comparison is strict because the marking bit sits at offset + width. An entry of one bank
  // has 2 * 31 = 62 action bits, so offset 50 with width 11 just fits, its mark at bit 61, and
  // width 12 does not.
  return info.width() <= 32 && U32{info.offset()} + info.width() < actionBits;
}

template <std::size_t Size>
void fillKeyAndFlags(Impl::TcamEntry<Size>& image, const U8* key, U32 length, bool valid, bool doubleKey) {
  std::copy_n(key, length, image.bytes.begin());
  // The double-key flag is set only together with the valid flag, so an invalid entry has neither.
  image.flags() = (valid ? image.validFlag : 0) | (valid && doubleKey ? image.doubleKeyFlag : 0);
}

}  // namespace

TcamHwEntry::TcamHwEntry(Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo)
    : dbInfo_(std::move(dbInfo)), keySize_(banksPerEntry(dbInfo_->keySize()) * keyBytesPerBank) {}

// Works in place: each key byte is replaced by itself ANDed with its mask byte.
void TcamHwEntry::encode() { std::transform(key(), mask(), mask(), key(), std::bit_and()); }

// The mask always starts at byte 20, even for a shorter key. Bytes beyond `length` keep what the
// images held before.
void doProgramSingleEntry(WideTcamEntry& wide, NarrowTcamEntry* narrow, const U8* key, const U8* mask, U32 length,
                          bool valid, VazaVivo::DbKeySize keySize) {
  QEL_ASSERT(length <= keyBytesPerBank);
  const bool doubleKey = keySize == VazaVivo::dbKeySize320;
  fillKeyAndFlags(wide, key, length, valid, doubleKey);
  std::copy_n(mask, length, wide.bytes.begin() + keyBytesPerBank);
  if (narrow) {
    fillKeyAndFlags(*narrow, key, length, valid, doubleKey);
  }
}

TcamActionWords TcamHwAction::buildAction(const Status& duveStatus, SystemTcamId tcamId) const {
  const auto dbInfo = VazaVivo::TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(
      dbType_, systemTcamIdToFapId(duveStatus, tcamId));
  Raw128 bits;
  for (const auto& [action, value] : fields_) {
    const auto info = dbInfo ? dbInfo->action(action) : nullptr;
    // The order matters: `isWithinEntry` limits the width to 32 before the shift, and the value is
    // widened because shifting 32 bits by 32 is undefined. Without database info each field is
    // traced and skipped.
    if (!info || !isWithinEntry(*info, *dbInfo) || U64{value} >> info->width() != 0) {
      TRACE(0, "{} on tcam {} has no room for action {} with value {:#x}", dbType_, tcamId, action, value);
      continue;
    }
    // Writes value and mark in one go: value 5 with width 4 becomes 0x15 across five bits.
    bits.bitsIs(info->offset(), info->width() + 1, U64{1} << info->width() | value);
  }
  return toActionWords(bits);
}

TcamHwAction::Fields TcamHwAction::decode(const VazaVivo::TcamDbInfo& dbInfo, const TcamActionWords& words) {
  const Raw128 bits = toActionBits(words);
  Fields fields;
  for (const auto& [action, info] : dbInfo.action) {
    if (isWithinEntry(*info, dbInfo) && bits.bits(info->offset() + info->width(), 1) != 0) {
      fields[action] = static_cast<U32>(bits.bits(info->offset(), info->width()));
    }
  }
  return fields;
}

FwdOffset::FwdOffset(U8 headerIndex, U8 offsetFix) : headerIndex_(headerIndex), offsetFix_(offsetFix) {
  if (offsetFix > offsetFixMax) {
    throw Qel::RangeException("Hardware::Duve::ZavaRurera::FwdOffset::offsetFix < 0 or > 63 not allowed");
  }
}

}  // namespace ZavaRurera

U8 Jericho2Ipv4TunnelType::hwValue(const FapRevision&, U8 item) {
  QEL_ASSERT(item < items);
  // Items 0 to 13 give the codes 1 to 14.
  return item + 1;
}

}  // namespace Hardware::Duve
