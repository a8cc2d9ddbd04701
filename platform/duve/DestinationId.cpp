#include "platform/duve/DestinationId.h"

#include "platform/framework/Assert.h"

namespace Hardware::Duve {
namespace {

using enum DestinationId::IdType;

/// One kind's share of the 21 bits. Every family of chips has the same layout.
struct Encoding {
  DestinationId::IdType idType;
  U32 tag;
  U32 numberMask;
  U32 partitionMask = 0;
};

constexpr U32 partitionShift = 16;
constexpr U32 lagBit = 0x8000;
constexpr U32 encodedDrop = 0x060000;

constexpr Encoding encodings[] = {
    {idTypeFlow, 0x010000, 0xFFFF},
    {idTypeSysPort, 0x020000, 0x7FFF},
    {idTypeSnoopSysPort, 0x030000, 0x7FFF},
    {idTypeMulticast, 0x040000, 0xFFFF},
    {idTypeSnoopMulticast, 0x050000, 0xFFFF},
    {idTypeLag, 0x080000 | lagBit, 0x7FFF, 0x030000},
    {idTypeSnoopLag, 0x0C0000 | lagBit, 0x7FFF, 0x030000},
    {idTypeNexthop, 0x100000, 0x7FFFF},
};

DestinationId::IdType snoopKindOf(DestinationId::IdType idType) {
  switch (idType) {
    case idTypeSysPort: return idTypeSnoopSysPort;
    case idTypeLag: return idTypeSnoopLag;
    case idTypeMulticast: return idTypeSnoopMulticast;
    default: return idType;
  }
}

}  // namespace

DestinationId::DestinationId(IdType idType, U32 destination, LagPartition partition)
    : idType_(idType), partition_(partition) {
  destinationIs(destination);
}

void DestinationId::destinationIs(U32 destination) {
  if (!Number::inRange(destination)) {
    throw Qel::RangeException(
        "Hardware::Duve::DestinationId::destination < Hardware::Duve::DestinationId::min or > "
        "Hardware::Duve::DestinationId::destDrop not allowed");
  }
  destination_ = Number(destination);
}

U32 DestinationId::encodedDestId(FapType) const {
  if (idType_ == idTypeDrop) {
    return encodedDrop;
  }
  for (const auto& [idType, tag, numberMask, partitionMask] : encodings) {
    if (idType == idType_ && destination() <= numberMask) {
      return tag | ((static_cast<U32>(partition_) << partitionShift) & partitionMask) | destination();
    }
  }
  return encodedNone;
}

DestinationId DestinationId::decodeDestId(FapType, U32 encoded) {
  if (encoded == encodedDrop) {
    return {idTypeDrop, destDrop};
  }
  for (const auto& [idType, tag, numberMask, partitionMask] : encodings) {
    if ((encoded & ~(numberMask | partitionMask)) == tag) {
      return {idType, encoded & numberMask, static_cast<LagPartition>((encoded & partitionMask) >> partitionShift)};
    }
  }
  return {};
}

bool DestinationId::isLagEncoding(FapType fapType, U32 encoded) {
  return decodeDestId(fapType, encoded).idType() == idTypeLag;
}

void DestinationId::decodeSysPortAggr(FapType, U16 sysPortAggr) {
  idType_ = (sysPortAggr & lagBit) != 0 ? idTypeLag : idTypeSysPort;
  partition_ = LagPartition::partitionUndefined_;
  destinationIs(sysPortAggr & ~lagBit);
}

U32 lagIdBitsForMode(LagMode mode, FapType) {
  constexpr U32 widestLagId = 10;
  QEL_ASSERT(mode <= lagMode128x256, "Unknown LAG mode " << +mode);
  return widestLagId - mode;
}

U32 memberIdBitsForMode(LagMode mode, FapType fapType) {
  constexpr U32 lagAndMemberBits = 15;
  return lagAndMemberBits - lagIdBitsForMode(mode, fapType);
}

DestinationId DestinationId::decodeSnoopMirrDestId(FapType fapType, U32 encoded) {
  DestinationId result = decodeDestId(fapType, encoded);
  result.idType_ = snoopKindOf(result.idType_);
  return result;
}

}  // namespace Hardware::Duve
