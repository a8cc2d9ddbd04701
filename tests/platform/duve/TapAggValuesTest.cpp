/*
 * Checks the numbers used in TAP aggregation tables against the limits of the fields and tables
 * they go into. Loops run over the input combinations and test upper bounds, a round trip through
 * the encoded profile, and uniqueness of the indexes. Exact values are asserted only where a
 * normal profile has to be zero.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/duve/TapAggValues.h"
#include "platform/framework/Bounded.h"

namespace Hardware::Duve {
namespace {

// What the tables of TAP aggregation need of the values: each fits its field, and no two entries collide.
TEST(TapAggValuesTest, EveryToolPortProfileHasItsEgressLlvpEntries) {
  for (const U8 tagsToAdd : {0, 2}) {
    for (const U8 tagsToStrip : {0, 1, 2}) {
      const TapAggLlvpProfile profile{tagsToAdd, tagsToStrip, 0};
      const auto type = static_cast<U32>(profile.llvpProfile());
      // The highest index that a profile can reach must stay within 1024 entries.
      EXPECT_LT(type * EthernetTagFormatJericho2::count + 127, 1024U);
      // Decoding into a fresh object shows that the profile number alone carries both tag counts.
      TapAggLlvpProfile again;
      again.llvpProfileIs(profile.llvpProfile());
      EXPECT_EQ(again, profile);
    }
  }
  for (U8 format = 0; format < EthernetTagFormatJericho2::count; ++format) {
    // Widened for the message, as a U8 would be printed as a character.
    EXPECT_LE(EthernetTagFormatJericho2{format}.numVlanTags(), 2) << U32{format};
  }
  EXPECT_THROW(TapAggIncomingTagFormat({}, 3), Qel::RangeException);
}

TEST(TapAggValuesTest, TagStructuresFitFiveBits) {
  // 32 itself needs six bits, so the format cannot simply be passed through as the hardware value.
  for (const U32 format : {0, 1, 2, 3, 4, 30, 31, 32}) {
    EXPECT_LT(egressHwVlanTagFormat(fapTypeJericho2, static_cast<VlanTagFormat>(format)), 32);
    EXPECT_LT(ingressHwVlanTagFormat(fapTypeJericho2, static_cast<VlanTagFormat>(format)), 32);
  }
}

TEST(TapAggValuesTest, TheSpecialTagEntriesOfTheIngressLlvpTableAreDistinct) {
  std::set<U16> indexes;
  for (const bool priorityTagged : {false, true}) {
    for (const U8 tpid : {6, 7}) {
      for (U8 vlanTags = 0; vlanTags <= 7; ++vlanTags) {
        const U16 index = ingressLlvpIndex(1, tpid, priorityTagged, vlanTags);
        EXPECT_LT(index, 1024);
        indexes.insert(index);
      }
    }
  }
  // Two priority settings, two tpid values and eight tag values give 2 * 2 * 8 = 32 calls. The set
  // drops duplicates, so a smaller size means that two entries collide.
  EXPECT_EQ(indexes.size(), 32U);
}

TEST(TapAggValuesTest, NormalProfilesAreZero) {
  const FapRevision jericho2(BCM88690_B0);
  const FapRevision jericho3(BCM88860_A0);
  for (const FapRevision& revision : {jericho2, jericho3}) {
    EXPECT_EQ(FwdCodePortProfile::hwValue(revision, FwdCodePortProfile::Item::normal_), 0);
    EXPECT_EQ(Jericho2EgressPortPrpProfile::hwValue(revision, Jericho2EgressPortPrpProfile::Item::normal), 0);
    // Two bits on Jericho2.
    EXPECT_LT(FwdCodePortProfile::hwValue(revision, FwdCodePortProfile::Item::raw_), 4);
    EXPECT_LT(Jericho2EgressPortPrpProfile::hwValue(revision, Jericho2EgressPortPrpProfile::Item::mvGreTwoTags), 4);
  }
  // The low five bits of the namespace value are cleared to leave room for the protocol type added
  // to it.
  const U32 protocolIndex =
      (Jericho2NextProtocolNamespace::hwValue(jericho2, Jericho2NextProtocolNamespace::ethertype) & ~0x1FU) +
      Jericho2CurrentProtocolType::hwValue(jericho2, Jericho2CurrentProtocolType::gre);
  EXPECT_LT(protocolIndex, 256U);
}

}  // namespace
}  // namespace Hardware::Duve
