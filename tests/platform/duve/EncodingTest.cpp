/*
 * Pins the encoded forms of the values by which FAPs, ports and destinations are named, in both
 * directions where a decoder exists. Most tests walk a table of value and expected encoding, so
 * one row states the whole contract for one kind. Limits are tested from both sides: the last
 * accepted value, and the first one refused by an exception, an empty result or process death. The
 * tests share no state beyond a small helper that turns a range exception into its text.
 */
#include <gtest/gtest.h>

#include "platform/duve/DestinationId.h"
#include "platform/duve/Fapmask.h"
#include "platform/duve/Veldra.h"
#include "platform/entities/Bridging.h"
#include "platform/entities/DuveLag.h"
#include "platform/framework/Codec.h"

namespace Hardware::Duve {
namespace {

using enum DestinationId::IdType;
using SchanAccel::Fapmask;

// Returns the message instead of only noting the throw, so that a test can tell which type and
// which limit refused the value. An exception of another type passes through and fails the test.
template <class Action>
std::string rangeErrorOf(Action action) {
  try {
    action();
  } catch (const Qel::RangeException& error) {
    return error.what();
  }
  return "no error";
}

TEST(Id, TakesItsNullAndNothingBeyond) {
  // 2048 is the null itself, so it can be constructed but is not valid.
  EXPECT_EQ(FapId(2048), FapId());
  EXPECT_FALSE(FapId().valid());
  EXPECT_TRUE(FapId(0).valid());
  // Cut to 16 bits, 0x10000 would be 0, which is a valid FAP, so the range has to be checked
  // before the value is narrowed.
  EXPECT_EQ(rangeErrorOf([] { FapId(0x10000); }),
            "Hardware::Duve::FapId::value < Hardware::Duve::FapId::min or > Hardware::Duve::FapId::null not allowed");
  EXPECT_THROW(SystemPhyPortId(1), Qel::RangeException);
}

TEST(DestinationId, EncodesEveryKindApartAndDecodesItAgain) {
  // The kind sits above the number: system port 0x123 under 0x02 gives 0x020123, and nexthop
  // 0x7FFFF on 0x100000 gives 0x17FFFF. The drop encoding carries no number, so decoding has to
  // put 0x200000 back for the round trip to hold.
  const std::pair<DestinationId, U32> cases[] = {
      {{idTypeFlow, 0}, 0x010000},
      {{idTypeSysPort, 0x123}, 0x020123},
      {{idTypeSnoopSysPort, 48}, 0x030030},
      {{idTypeMulticast, 0xFFFE}, 0x04FFFE},
      {{idTypeSnoopMulticast, 0xFFFE}, 0x05FFFE},
      {{idTypeDrop, 0x200000}, 0x060000},
      {DestinationId(LagId{LagPartition::partitionPortChannel_, LagNumber(5)}), 0x098005},
      {{idTypeSnoopLag, 2047, LagPartition::partitionInternal_}, 0x0E87FF},
      {{idTypeNexthop, 0x7FFFF}, 0x17FFFF},
      {{}, 0x1FFFFF},
  };
  for (const auto& [destination, encoded] : cases) {
    SCOPED_TRACE(Qel::valueToString(destination));
    EXPECT_EQ(destination.encodedDestId(fapTypeJericho2), encoded);
    EXPECT_EQ(DestinationId::decodeDestId(fapTypeJericho2, encoded), destination);
  }
  // Zero belongs to no kind and decodes to the default destination, which itself encodes as
  // 0x1FFFFF, so this direction is not a round trip.
  EXPECT_EQ(DestinationId::decodeDestId(fapTypeJericho2, 0), DestinationId());
  // The plain decoder reads the prefix 0x02 as idTypeSysPort; this one gives the snoop kind with
  // the same number.
  EXPECT_EQ(DestinationId::decodeSnoopMirrDestId(fapTypeJericho3, 0x020123), DestinationId(idTypeSnoopSysPort, 0x123));
}

TEST(DestinationId, ANumberTooWideForItsKindBecomesNoOtherDestination) {
  // Simply added, 0x020000 + 0x10100 would be 0x030100, the snoop system port 0x100. Too wide a
  // number therefore yields the encoding of the default destination.
  EXPECT_EQ(DestinationId(idTypeSysPort, 0x10100).encodedDestId(fapTypeJericho2), 0x1FFFFFU);
  EXPECT_EQ(DestinationId(idTypeMulticast, 0x10001).encodedDestId(fapTypeJericho2), 0x1FFFFFU);
  // 0x200000 is the highest number the constructor takes, so this one fails there and never
  // reaches the encoder.
  EXPECT_EQ(rangeErrorOf([] { DestinationId(idTypeMulticast, 0x200001); }),
            "Hardware::Duve::DestinationId::destination < Hardware::Duve::DestinationId::min or > "
            "Hardware::Duve::DestinationId::destDrop not allowed");
}

TEST(Fapmask, IsASetOfAllTheAcceleratorsFaps) {
  // The chosen FAPs are the first and last of each 64-bit half, where a carry or shift between
  // halves would show.
  const Fapmask some = Fapmask::of(0) | Fapmask::of(63) | Fapmask::of(64) | Fapmask::of(127);
  EXPECT_EQ(some.stringValue(), "0,63,64,127");
  EXPECT_EQ((some & Fapmask::parse("1,63,127").value()).stringValue(), "63,127");
  EXPECT_EQ((some - Fapmask::of(0) - Fapmask::of(63)).firstFapId(), 64);
  // Three outcomes for an id outside the mask: of() gives an empty set for 128, parse() gives no
  // value, and the null FapId throws.
  EXPECT_TRUE(Fapmask::of(128).empty());
  EXPECT_FALSE(Fapmask::parse("128"));
  EXPECT_EQ(rangeErrorOf([] { Fapmask::of(FapId()); }),
            "SchanAccel::FapId::value < SchanAccel::FapId::min or > SchanAccel::FapId::null not allowed");
}

// A mask's own text is a list joined by commas, so where the fields of a key are joined by commas it is a number.
TEST(Fapmask, IsANumberInACompositeKey) {
  const LagId lag{LagPartition::partitionInternal_, LagNumber(7)};
  // Bit n stands for FAP n, so FAPs 0 and 2 make 0x5. The leading 2 and 7 are the LAG's partition
  // and number.
  const std::tuple<Fapmask, std::string_view> cases[] = {
      {Fapmask::of(0), "2,7,0x1"},
      {Fapmask::of(0) | Fapmask::of(2), "2,7,0x5"},
      {Fapmask::of(64) | Fapmask::of(127), "2,7,0x80000000000000010000000000000000"},
      {Fapmask::allFaps(), "2,7,0xffffffffffffffffffffffffffffffff"},
      {Fapmask(), "2,7,0x0"},
  };
  for (const auto& [mask, text] : cases) {
    const LagIdFapmask key{lag, mask};
    EXPECT_EQ(Qel::encodeKey(key), text);
    EXPECT_EQ(Qel::decodeKey<LagIdFapmask>(Pelto::String(text), 1), key) << text;
  }
  // As a value it stays a list, and a key may name its FAPs so too where they are one.
  EXPECT_EQ(Qel::encode(Fapmask::of(0) | Fapmask::of(2)).scalar, "0,2");
  // Without the 0x prefix the field is read as a list, so 3 means FAP 3 and not bits 0 and 1.
  EXPECT_EQ(Qel::decodeKey<LagIdFapmask>("2,7,3", 1), (LagIdFapmask{lag, Fapmask::of(3)}));
  // Leading zeros do not count towards the width: only 0xc is left, bits 2 and 3. The next text
  // needs bit 128 and is refused.
  EXPECT_EQ(Fapmask::parse("0x0000000000000000000000000000000000000000c"), Fapmask::of(2) | Fapmask::of(3));
  EXPECT_FALSE(Fapmask::parse("0x100000000000000000000000000000000"));
  // The comma inside the list makes a fourth field, and the key has three.
  EXPECT_THROW(Qel::decodeKey<LagIdFapmask>("2,7,0,1", 1), Qel::ValueError);
}

TEST(FapRevision, FollowsTheChipType) {
  const std::tuple<ChipType, int, FapType, int> cases[] = {
      {BCM88690_B0, 6, fapTypeJericho2, 2},  {BCM88800_A0, 7, fapTypeJericho2, 1},
      {BCM88850_A0, 8, fapTypeJericho2, 2},  {BCM88859_A2, 9, fapTypeJericho2, 1},
      {BCM88480_A0, 10, fapTypeJericho2, 1}, {BCM88480_B0, 10, fapTypeJericho2, 1},
      {BCM88860_A0, 11, fapTypeJericho3, 4}, {BCM88890_A0, 11, fapTypeJericho3, 4},
      {BCM88870_A0, 14, fapTypeJericho3, 4}, {chipTypeUnknown, 0, fapTypeUnknown, 0},
  };
  for (const auto& row : cases) {
    const FapRevision revision(std::get<ChipType>(row));
    // The unary plus promotes the small integers to int, to match the row's type and to print as
    // numbers.
    EXPECT_EQ(std::tuple(revision.chipType(), +revision.revMajor(), revision.fapType(), +revision.numCores()), row);
  }
  // A value outside the enumeration ends the process, while chipTypeUnknown is a regular input
  // with zeros as its result.
  EXPECT_DEATH(chipTypeToFapType(static_cast<ChipType>(26)), "Unhandled chipType 26");
}

TEST(TapHeaderRemove, TakesOnlyEvenSizesThatTheChipCanRemove) {
  const auto sized = [](const char* digits) {
    return Qel::decode<Bridging::Input::TapHeaderRemove>(Qel::Value::map({{"size", Qel::Value::number(digits)}}));
  };
  EXPECT_EQ(sized("62").size, 62);
  EXPECT_THROW(sized("7"), Qel::ValueError);
  // 64 is even, so here it is the upper limit that refuses, not the parity.
  EXPECT_THROW(sized("64"), Qel::ValueError);
}

TEST(Veldra, AFreedChunkLosesItsNameAndKeepsItsBytes) {
  Veldra::VeldraManager manager("DuveMivo", 1);
  const auto chunk = manager.createChunk("shadow", 8, 0, Veldra::DmamemMode::dmamem);
  EXPECT_EQ(manager.chunk("shadow"), chunk);
  chunk->write(0, "ab", 2);
  manager.freeChunk("shadow");
  // The pointer from createChunk still reaches the memory after the name is gone. Offset 6 plus 2
  // bytes ends exactly at the size of 8.
  chunk->write(6, "yz", 2);

  EXPECT_EQ(manager.chunk("shadow"), nullptr);
  // The explicit length is needed because the text has zero bytes inside, at which a plain C
  // string would end.
  EXPECT_EQ(std::string(chunk->bytes().begin(), chunk->bytes().end()), std::string("ab\0\0\0\0yz", 8));
  EXPECT_DEATH(chunk->write(7, "yz", 2), "2 bytes at 7 of 8");
}

}  // namespace
}  // namespace Hardware::Duve
