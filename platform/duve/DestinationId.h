#pragma once

#include "platform/duve/FapRevision.h"
#include "platform/duve/Ids.h"

namespace Hardware::Duve {

/// How a LAG's destination shares the 15 bits below its bit 15: the LAG id in the low bits, the member id above it.
enum LagMode : U8 { lagMode1024x32 = 0, lagMode512x64 = 1, lagMode256x128 = 2, lagMode128x256 = 3 };

/// The width of the LAG id of a mode, and of the member id above it. Every family of chips has the same layout.
U32 lagIdBitsForMode(LagMode mode, FapType fapType);
U32 memberIdBitsForMode(LagMode mode, FapType fapType);

/// Where a packet goes: a kind of destination, and a number of that kind. The default is no destination.
class DestinationId {
 public:
  /// The snoop kinds are for the copies that snooping, mirroring and sampling make.
  enum IdType : U8 {
    idTypeNone = 0,
    idTypeFlow = 1,
    idTypeSysPort = 2,
    idTypeLag = 3,
    idTypeMulticast = 4,
    idTypeNexthop = 5,
    idTypeDrop = 6,
    idTypeSnoopMulticast = 7,
    idTypeSnoopSysPort = 8,
    idTypeSnoopLag = 9,
  };

  /// The number of no destination, and the largest number.
  static constexpr U32 destNone = 0xFFFF;
  static constexpr U32 destDrop = 0x200000;
  /// All ones in the chip's 21 bits.
  static constexpr U32 encodedNone = 0x1FFFFF;

  DestinationId() = default;
  /// Throws `Qel::RangeException` for a number above `destDrop`.
  DestinationId(IdType idType, U32 destination, LagPartition partition = LagPartition::partitionUndefined_);
  explicit DestinationId(LagId lag) : DestinationId(idTypeLag, lag.lagNumber, lag.partition) {}

  U32 destination() const { return destination_; }
  /// Throws like the constructor.
  void destinationIs(U32 destination);
  IdType idType() const { return idType_; }
  LagPartition partition() const { return partition_; }

  /// The chip's form: never 0, and `encodedNone` for no destination or a number too wide for its kind. A port's low 16
  /// bits are its system port; a LAG's are bit 15, the member id and the LAG number.
  U32 encodedDestId(FapType fapType) const;
  /// The reverse; no destination for what nothing encodes to.
  static DestinationId decodeDestId(FapType fapType, U32 encoded);
  /// Whether the chip's form is a LAG's.
  static bool isLagEncoding(FapType fapType, U32 encoded);
  /// A system port's 16 bits, or with bit 15 set a LAG's: the member id and the LAG id below it.
  void decodeSysPortAggr(FapType fapType, U16 sysPortAggr);
  /// The same for a sniff action's destination, which is always of a snoop kind if the kind has one.
  static DestinationId decodeSnoopMirrDestId(FapType fapType, U32 encoded);

  auto operator<=>(const DestinationId&) const = default;

 private:
  using Number = Qel::Bounded<U32, 0, destDrop, destNone>;

  Number destination_;
  IdType idType_ = idTypeNone;
  LagPartition partition_ = LagPartition::partitionUndefined_;

 public:
  QEL_FIELDS(destination_, idType_, partition_);
};

}  // namespace Hardware::Duve
