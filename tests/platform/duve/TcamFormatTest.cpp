/*
 * Covers three pieces of TCAM programming: packing action bits into words, encoding TAP
 * destinations, and handing out entries from banks. Each test is self-contained and compares exact
 * results.
 */
#include <gtest/gtest.h>

#include "platform/duve/tcam/DbBankMap.h"
#include "platform/duve/tcam/ZavaRurera.h"

namespace Hardware::Duve {
namespace {

TEST(TcamFormat, ActionBitsStepOverTheInvalidBitOfEachWord) {
  const Raw128 bits = *Raw128::parse("0x1ffffffff");
  // Each word carries 31 bits and skips bit 24. Of the 33 ones, 31 fill the first word as
  // 0xFEFFFFFF and two remain for the second.
  EXPECT_EQ(toActionWords(bits), (TcamActionWords{0xFEFFFFFF, 0x3, 0, 0}));
  EXPECT_EQ(toActionBits({0xFEFFFFFF, 0x3, 0, 0}), bits);
  // A set bit 24 voids its whole word, so the 7 is lost. Bit 0 of the second word is action bit
  // 31, giving 0x80000000.
  EXPECT_EQ(toActionBits({0x01000007, 0x1, 0x01000000, 0x01000000}), *Raw128::parse("0x80000000"));
}

TEST(TcamFormat, TapDestinationsAreDistinctAndWhatLeadsNowhereIsADrop) {
  using enum DestinationId::IdType;
  constexpr U32 drop = 0x060000;
  // The plain encoding gives 0x1FFFFF for the default destination; here it and the unusable
  // numbers have to become the drop code.
  const std::pair<DestinationId, U32> cases[] = {
      {{idTypeSysPort, 7}, 0x020007},
      {{idTypeLag, 7, LagPartition::partitionPortChannel_}, 0x098007},
      {{idTypeMulticast, 7}, 0x040007},
      {{idTypeNexthop, 7}, 0x100007},
      {{}, drop},
      {{idTypeSysPort, 0}, drop},
      {{idTypeSysPort, 32767}, drop},
      {{idTypeLag, 2048}, drop},
      {{idTypeMulticast, 65535}, drop},
      {{idTypeNexthop, 0x1FFFFF}, drop},
  };
  for (const auto& [destination, encoded] : cases) {
    EXPECT_EQ(tapAggTcamDestination(destination, fapTypeJericho2), encoded) << Qel::valueToString(destination);
  }
}

TEST(TcamBankMap, TakesTheLowestFreeEntriesAndJoinsWhatIsFreed) {
  using RuviVO::Entries;
  RuviVO::VazaVivoBankMap map;
  map.bankPush(4, 1);
  map.bankPush(1, 1);
  EXPECT_EQ(map.allocate(2040), (Entries{{4, 0, 2040}}));
  // Banks are used in the order they were pushed, 4 before 1. Bank 4 has 2048 - 2040 = 8 entries
  // left, and bank 1 supplies the other 2.
  EXPECT_EQ(map.allocate(10), (Entries{{4, 2040, 8}, {1, 0, 2}}));
  // Only 2046 entries are free. The failed request takes none of them, as the later allocation at
  // entry 2 of bank 1 shows.
  EXPECT_EQ(map.allocate(2047), std::nullopt);

  map.free({4, 10, 5});
  map.free({4, 20, 5});
  // This closes the gap between the two freed pieces, so entries 10 to 24 come back as one run of
  // 15.
  map.free({4, 15, 5});
  EXPECT_EQ(map.allocate(16), (Entries{{4, 10, 15}, {1, 2, 1}}));
  EXPECT_EQ(map.banksInUse(), 2);
  map.free({1, 0, 3});
  EXPECT_EQ(map.banksInUse(), 1);
}

}  // namespace
}  // namespace Hardware::Duve
