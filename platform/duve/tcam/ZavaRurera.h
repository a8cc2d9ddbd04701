#pragma once

#include "platform/duve/DestinationId.h"
#include "platform/duve/FapRevision.h"
#include "platform/duve/tcam/TcamFormat.h"

// Building the keys and actions of TCAM entries.

namespace Hardware::Duve {

struct Status;

/// The value of `actionDestination`. What leads nowhere is a drop, so the result is never all ones.
U32 tapAggTcamDestination(const DestinationId& destination, FapType fapType);

namespace ZavaRurera {

/// The key of one entry, zero and invalid to begin with. Bit b of key and mask is bit b % 8 of byte b / 8.
class TcamHwEntry {
 public:
  explicit TcamHwEntry(Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo);

  const Pelto::Ptr<const VazaVivo::TcamDbInfo>& dbInfo() const { return dbInfo_; }
  /// In bytes.
  U8 keySize() const { return keySize_; }

  U8* key() { return buffer_.data(); }
  U8* mask() { return buffer_.data() + keySize_; }
  const U8* key() const { return buffer_.data(); }
  const U8* mask() const { return buffer_.data() + keySize_; }

  bool valid() const { return valid_; }
  void validIs(bool valid) { valid_ = valid; }

  /// Clears the key bits that the mask leaves out.
  void encode();

 private:
  static constexpr U32 maxKeySize = 2 * keyBytesPerBank;

  Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo_;
  U8 keySize_;
  bool valid_ = false;
  std::array<U8, 2 * maxKeySize> buffer_{};
};

inline Pelto::Ptr<TcamHwEntry> tcamHwEntryFactory(Pelto::Ptr<const VazaVivo::TcamDbInfo> dbInfo) {
  return std::make_shared<TcamHwEntry>(std::move(dbInfo));
}

/// Fills the images of one bank with `length` bytes of key and mask. `narrow` may be null.
void doProgramSingleEntry(WideTcamEntry& wide, NarrowTcamEntry* narrow, const U8* key, const U8* mask, U32 length,
                          bool valid, VazaVivo::DbKeySize keySize);

/// The action of one entry: values by field.
class TcamHwAction {
 public:
  using Fields = std::map<VazaVivo::TcamAction, U32>;

  explicit TcamHwAction(VazaVivo::Database dbType) : dbType_(dbType) {}

  void fieldIs(VazaVivo::TcamAction action, U32 value) { fields_[action] = value; }
  void fieldDel(VazaVivo::TcamAction action) { fields_.erase(action); }

  /// Packs the fields as the database lays them out on the TCAM's FAP. One that the database lacks is left out, and so
  /// is a value that does not fit: cut short, it would mean something else.
  TcamActionWords buildAction(const Status& duveStatus, SystemTcamId tcamId) const;
  /// The fields that `buildAction` packed.
  static Fields decode(const VazaVivo::TcamDbInfo& dbInfo, const TcamActionWords& words);

 private:
  VazaVivo::Database dbType_;
  Fields fields_;
};

inline Pelto::Ptr<TcamHwAction> tcamHwActionFactory(VazaVivo::Database dbType) {
  return std::make_shared<TcamHwAction>(dbType);
}

/// Where a terminating action lets forwarding start: at header `headerIndex`, `offsetFix` bytes further. The chip has
/// six bits for the bytes.
class FwdOffset {
 public:
  static constexpr U8 offsetFixMax = 63;

  /// A range error beyond `offsetFixMax`.
  FwdOffset(U8 headerIndex, U8 offsetFix);

  U8 headerIndex() const { return headerIndex_; }
  U8 offsetFix() const { return offsetFix_; }
  /// The value of `actionForwardOffset`.
  U32 encodedFwdOffset() const { return U32(headerIndex_) << 6 | offsetFix_; }

 private:
  U8 headerIndex_;
  U8 offsetFix_;
};

/// The value of `actionStatIdProfile`: a four-bit profile for each of the four statistics ids, the first on top.
constexpr U32 updateStatIdProfile(U16 first, U16 second, U16 third, U16 fourth) {
  return (first & 0xFU) << 12 | (second & 0xFU) << 8 | (third & 0xFU) << 4 | (fourth & 0xFU);
}

}  // namespace ZavaRurera

/// The chip's codes of the kinds of IPv4 tunnel that the parser tells apart, as the IPv4 tunnel-type qualifier
/// matches them. Items count from 0; the codes of every revision of the Jericho2 family are item + 1.
struct Jericho2Ipv4TunnelType {
  static constexpr U8 items = 14;

  /// Fatal for an item beyond the last.
  static U8 hwValue(const FapRevision& revision, U8 item);
};

/// The layout of the counters that TCAM entries count into. It is the same on every chip.
struct CrpsCounters {
  /// The value of `actionCounter` for an entry: each has a counter of its own.
  static constexpr U32 aclEntryOffset(U16 bank, U32 offset) { return bank * VazaVivo::entriesPerBank + offset; }
};

}  // namespace Hardware::Duve
