// What holds for every class, on every chip.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "DuveMivo/registers/DuveMivoMetaInfo.h"

namespace Hardware {
namespace {

using AsicUtils::Catalogue;

// These lists are used by the rows of `directory` and must stay above it, since objects in one
// file are initialised in the order of their definitions.
const std::vector<U8> gen2 = {10, 11, 12, 14, 15, 16};
const std::vector<U8> gen3 = {17, 20, 25};
// Written out separately from the two lists above, so a new chip has to be added here as well, or
// the tests that loop over `all` pass it by.
const std::vector<U8> all = {10, 11, 12, 14, 15, 16, 17, 20, 25};
// Gives the instance count for rows marked `perCore`. It is read with `at`, which throws for a
// chip that has no entry.
const std::map<U8, U16> cores = {{10, 2}, {11, 1}, {12, 2}, {14, 1}, {15, 1}, {16, 1}, {17, 4}, {20, 4}, {25, 4}};
// Zero can serve as a marker in this column and in the instances column because no row has a real
// count of zero in either.
constexpr U32 isRegister = 0;
constexpr U16 perCore = 0;

// What a class must report on the listed chips. A class takes several rows where its dimensions
// differ between chips; a chip may appear in just one of them, because the support test keeps a
// single variant count for each pair of class and chip.
struct Dimensions {
  const char* name;
  std::vector<U8> chips;
  U32 variants;
  // Width of an entry in 32-bit words; the buffers below are four times this many bytes.
  U16 words;
  U32 entries;
  U32 arrayElements;
  // May be zero: `IreCtxtMap` has entries but no fields on the gen3 chips.
  U16 fields;
  // Either a fixed number or `perCore`, which is looked up in `cores`. For the MAC classes this is
  // not the number of ports: `CdmacRsvMask` has 24 instances on chip 10, while its addresses are
  // asked for by port, such as 47.
  U16 instances;
};

// The table is meant to be complete in both directions. A chip missing from the rows of a class is
// a statement that the class does not exist there, and `NoOtherPairIsSupported` enforces it.
const Dimensions directory[] = {
    {"CdmacRsvMask", {10}, 1, 1, isRegister, 1, 1, 24},
    {"CdmacRsvMask", {11}, 1, 1, isRegister, 1, 1, 8},
    {"CdmacRsvMask", {12}, 1, 1, isRegister, 1, 1, 18},
    {"CdmacRsvMask", {14}, 1, 1, isRegister, 1, 1, 9},
    {"CdmacRsvMask", {15, 16}, 1, 1, isRegister, 1, 1, 2},
    {"CdmacRxMaxSize", {10}, 1, 1, isRegister, 1, 1, 24},
    {"CdmacRxMaxSize", {11}, 1, 1, isRegister, 1, 1, 8},
    {"CdmacRxMaxSize", {12}, 1, 1, isRegister, 1, 1, 18},
    {"CdmacRxMaxSize", {14}, 1, 1, isRegister, 1, 1, 9},
    {"CdmacRxMaxSize", {15, 16}, 1, 1, isRegister, 1, 1, 2},
    {"CfgMapSniffToMirrorAction", gen2, 1, 1, isRegister, 1, 5, perCore},
    {"CfgMapStackActionProfileIdx", all, 1, 1, isRegister, 1, 3, perCore},
    {"CfgMirrorActionNullProfile", gen2, 1, 1, isRegister, 1, 1, perCore},
    {"CfgPemEsemDefaultResultProfile", gen2, 1, 1, isRegister, 1, 2, perCore},
    {"CfgStackMirrorActionProfile", all, 1, 1, isRegister, 1, 1, perCore},
    {"CgmMirrorRjctActionRegister", {10, 11}, 1, 3, isRegister, 1, 23, perCore},
    {"CgmMirrorRjctActionRegister", {15, 16}, 1, 4, isRegister, 1, 27, perCore},
    {"CgmMirrorRjctActionTable", {12, 14}, 1, 4, 8, 1, 27, perCore},
    {"CgmMirrorRjctReasonMask", gen2, 1, 12, isRegister, 1, 8, perCore},
    {"CgmMirrorRjctReasonMask2", gen3, 1, 2, 16, 1, 1, perCore},
    {"CgmMirrorRjctSettings", gen2, 1, 3, isRegister, 1, 14, perCore},
    {"CgmMirrorRjctSettings", gen3, 1, 5, isRegister, 1, 23, perCore},
    {"ClmacRxMaxSize", {11}, 1, 2, isRegister, 1, 1, 24},
    {"ClmacRxMaxSize", {15, 16}, 1, 2, isRegister, 1, 1, 9},
    {"ClmacRxMaxSize", gen3, 1, 2, isRegister, 1, 1, 1},
    {"ClportMacRsvMask", {11}, 1, 1, isRegister, 1, 1, 24},
    {"ClportMacRsvMask", {15, 16}, 1, 1, isRegister, 1, 1, 9},
    {"ClportMacRsvMask", gen3, 1, 1, isRegister, 1, 1, 1},
    {"EgressLlvpTable", gen2, 1, 1, 1024, 1, 4, perCore},
    {"EgressOamLifDb", gen2, 2, 6, 1024, 1, 27, 1},
    {"EgressOamLifDb", {17, 25}, 1, 6, 1024, 1, 20, perCore},
    {"EgressOamLifDb", {20}, 1, 6, 1024, 1, 27, perCore},
    {"EgressProtocolMap", all, 1, 1, 256, 1, 1, perCore},
    {"EsemSnmpDestDb", gen2, 1, 6, 1024, 1, 17, 1},
    {"EsemSnmpDestDb", {17}, 1, 6, 1024, 1, 17, 4},
    {"EsemSnmpSrcDb", gen2, 1, 6, 1024, 1, 18, 1},
    {"EsemSnmpSrcDb", {17}, 1, 6, 1024, 1, 17, perCore},
    {"EtppaMappingOutlifProfile", gen3, 1, 2, 256, 1, 1, perCore},
    {"EtppaPerPortTable", {10, 12, 14}, 1, 3, 256, 1, 6, perCore},
    {"EtppaPerPortTable", {11, 15, 16}, 1, 3, 1024, 1, 6, perCore},
    {"EtppaPphBaseFieldsCg2", gen2, 1, 8, isRegister, 1, 2, perCore},
    {"EtppaPrpPortAttributes", gen3, 1, 1, 256, 1, 2, perCore},
    {"EtppcTerminationPortAttributes", gen3, 1, 4, 256, 1, 1, perCore},
    {"EventorEvpckHeaderStack", all, 1, 2, isRegister, 16, 6, 1},
    {"EventorEvpckHeaderStackSize", all, 1, 1, isRegister, 16, 1, 1},
    {"EventorEvpckHeaderTimestampSel", all, 1, 1, isRegister, 1, 1, 1},
    {"EventorMainMemBankType", all, 1, 1, isRegister, 8, 1, 1},
    {"EventorPipeSelector", all, 1, 1, isRegister, 1, 2, 1},
    {"EventorRxEvpckHeaderStackSize", all, 1, 1, isRegister, 1, 1, 1},
    {"EventorRxMainBufferThreshold", all, 1, 5, isRegister, 1, 16, 1},
    {"EventorRxToTxMap", all, 1, 1, isRegister, 1, 1, 1},
    {"EventorRxiEnable", {12, 14, 17, 20, 25}, 1, 1, isRegister, 1, 1, 1},
    {"EventorSpaceRegions", all, 1, 1, 32, 2, 2, 1},
    {"EventorTransmitHeaderStack", all, 1, 16, isRegister, 32, 1, 1},
    {"EventorTransmitHeaderStackSize", all, 1, 1, isRegister, 16, 1, 1},
    {"EventorTxContextQueueMaxSize", all, 1, 1, isRegister, 16, 1, 1},
    {"EventorTxContextQueueTimeout", all, 1, 1, isRegister, 16, 1, 1},
    {"EventorTxContextQueueType", all, 1, 1, isRegister, 1, 1, 1},
    {"EventorTxEngDummyPattern", gen2, 1, 1, isRegister, 1, 1, 1},
    {"FwdActProfileTable", {10, 11}, 1, 9, 512, 1, 53, perCore},
    {"FwdActProfileTable", {12, 14}, 1, 9, 512, 1, 60, perCore},
    {"FwdActProfileTable", {15, 16}, 1, 9, 512, 1, 56, perCore},
    {"FwdActProfileTable", gen3, 1, 10, 512, 1, 71, perCore},
    {"Gen5EtppaOutPerPortTable", gen3, 1, 4, 256, 1, 2, perCore},
    {"IhbSnifActProfile", all, 3, 1, 32, 1, 1, perCore},
    {"IhpLlMirrorProfile", {10, 12, 14, 17, 20, 25}, 1, 1, 2048, 1, 1, perCore},
    {"IhpLlMirrorProfile", {11, 15, 16}, 1, 1, 8192, 1, 1, perCore},
    {"IppaVttTrapStrengths0", all, 1, 2, isRegister, 1, 2, perCore},
    {"IppdMirrorCodeToCmd", all, 1, 1, 512, 1, 1, perCore},
    {"IppdStatSampleCodeToCmd", all, 1, 1, 512, 1, 1, perCore},
    {"IppeFilteringActionProfiles", all, 1, 1, isRegister, 1, 2, perCore},
    {"IppeLlrLlvp", all, 1, 1, 1024, 1, 5, perCore},
    {"IppeLlrPtcTable", {10, 12, 14, 17, 20, 25}, 1, 1, 256, 1, 1, perCore},
    {"IppeLlrPtcTable", {11, 15, 16}, 1, 1, 256, 1, 2, perCore},
    {"IppePinfoLlr", {10, 12, 14, 17, 20, 25}, 1, 3, 256, 1, 4, perCore},
    {"IppePinfoLlr", {11, 15, 16}, 1, 3, 1024, 1, 4, perCore},
    {"IppfVttTrapStrengths0", all, 1, 2, isRegister, 1, 2, perCore},
    {"IreCtxtMap", {10, 12, 14}, 1, 1, 4096, 1, 1, perCore},
    {"IreCtxtMap", {11, 15, 16}, 1, 1, 6144, 1, 1, perCore},
    {"IreCtxtMap", gen3, 1, 1, 256, 1, 0, perCore},
    {"IreIntfConfig", gen2, 1, 3, isRegister, 1, 6, perCore},
    {"MirrQpToChannelMap", {10, 12, 14, 15, 16}, 1, 1, 512, 1, 1, perCore},
    {"MirrQpToChannelMap", {11}, 1, 1, 1024, 1, 1, perCore},
    {"SnifActionTable", {10, 11}, 1, 2, 32, 3, 11, perCore},
    {"SnifActionTable", {12, 14, 15, 16}, 1, 2, 32, 3, 12, perCore},
    {"SnifActionTable", gen3, 1, 3, 32, 3, 16, perCore},
    {"SnifSysHeaderInfoTable", gen2, 2, 17, 128, 1, 28, perCore},
    {"SnifSysHeaderInfoTable", gen3, 2, 17, 128, 1, 32, perCore},
    {"SnoopCodeToCmd", all, 1, 1, 512, 1, 1, perCore},
    {"TunnelEncapQosMapTable", all, 2, 1, 64, 1, 2, perCore},
    {"TxLlMirrorProfile", {10, 12, 14}, 1, 1, 256, 1, 1, perCore},
    {"TxLlMirrorProfile", {11, 15, 16}, 1, 1, 1024, 1, 1, perCore},
    {"TxLlMirrorProfile", gen3, 1, 10, 256, 1, 2, perCore},
    {"TxMirrorAction", {10, 11, 15, 16}, 1, 11, isRegister, 1, 64, perCore},
    {"TxMirrorAction", {12, 14}, 1, 10, isRegister, 1, 64, perCore},
    {"TxMirrorAction", gen3, 1, 3, isRegister, 1, 64, perCore},
    {"TxMirrorProfileMapping", all, 1, 5, isRegister, 1, 10, perCore},
};

TEST(Directory, EveryClassHasItsDimensions) {
  for (const Dimensions& row : directory) {
    for (const U8 chip : row.chips) {
      for (U8 variant = 0; variant < row.variants; ++variant) {
        SCOPED_TRACE(row.name + toString({chip, variant}));
        const auto accessor = stringObj(row.name, ChipType{chip}, variant);
        EXPECT_EQ(accessor->width(), row.words);
        EXPECT_EQ(accessor->arrayElements(), row.arrayElements);
        EXPECT_EQ(accessor->fieldCount(), row.fields);
        EXPECT_EQ(accessor->instanceCount(), row.instances == perCore ? cores.at(chip) : row.instances);
        // An assertion that stops the test, because the calls below make sense for a table and the
        // row would be describing a register.
        ASSERT_EQ(accessor->isTable(), row.entries != isRegister);
        if (accessor->isTable()) {
          EXPECT_EQ(accessor->entries(), row.entries);
          EXPECT_EQ(accessor->tableVariantCount(), row.variants);
          // Must hold before element 0 is read. The entries form one unbroken run from 0, so a
          // table of 1024 has the single span with first 0 and count 1024.
          ASSERT_EQ(accessor->entrySpans().size(), 1U);
          EXPECT_EQ(accessor->entrySpans()[0].first, 0U);
          EXPECT_EQ(accessor->entrySpans()[0].count, row.entries);
        }
      }
    }
  }
}

TEST(Directory, NoOtherPairIsSupported) {
  std::map<std::pair<std::string_view, int>, U32> variants;
  for (const Dimensions& row : directory) {
    for (const U8 chip : row.chips) {
      // The key views the string literal in the row, which outlives the map, and string views
      // compare by content, so the name from the catalogue finds it.
      variants[{row.name, chip}] = row.variants;
    }
  }
  // The loop below sees just what the catalogue holds, so a class that has rows but dropped out of
  // the catalogue would go unnoticed without this count. It changes with each class added or
  // removed.
  EXPECT_EQ(Catalogue::all().size(), 62U);
  for (const auto* accessorClass : Catalogue::all()) {
    // An int, since a `U8` would wrap from 255 to 0 and the loop would not end.
    for (int chip = 0; chip < 256; ++chip) {
      // `operator[]` creates a zero for a pair that has no row, which is just the count expected
      // of an unsupported one. The outer parentheses keep the comma between the braces from
      // splitting the macro arguments.
      EXPECT_EQ(accessorClass->variantCount(ChipType(chip)), (variants[{accessorClass->name(), chip}]))
          << accessorClass->name() << " on " << chip;
    }
  }
}

// Tries the identifiers on both sides of the limit. With four instances, 3 is accepted, 4 only
// where there is a spare, and 5 is refused in either case.
TEST(Directory, OnlyTheMirrorMacRejectAndEventorRegistersHaveASpareIdentifier) {
  for (const Dimensions& row : directory) {
    const std::string_view name = row.name;
    // The prefix is not enough: `CgmMirrorRjctReasonMask2` and `EventorSpaceRegions` match one but
    // are tables, and those have no spare.
    const bool spare = row.entries == isRegister &&
                       std::ranges::any_of(std::array{"TxMirror", "Cdmac", "Clmac", "Clport", "Cgm", "Eventor"},
                                           [&](const char* prefix) { return name.starts_with(prefix); });
    for (const U8 chip : row.chips) {
      const auto accessor = stringObj(row.name, ChipType{chip}, 0);
      EXPECT_TRUE(accessor->hasIdentifier(accessor->instanceCount() - 1)) << name;
      EXPECT_EQ(accessor->hasIdentifier(accessor->instanceCount()), spare) << name;
      EXPECT_FALSE(accessor->hasIdentifier(accessor->instanceCount() + 1)) << name;
    }
  }
}

/// Writes `value` over a background of `fill`, in an image of `len` bytes, and compares bit by bit.
void expectWrite(AsicUtils::AsicBase& accessor, const AsicUtils::FieldInfo& field, U64 value, U8 fill,
                 std::size_t len) {
  std::vector<U8> image(len, fill);
  std::vector<U8> expected = image;
  // Builds the expected bytes without the accessor, lowest bit first. For a field at offset 5, bit
  // 3 of the value is bit 8 of the image, which is byte 1, place 0.
  for (int bit = 0; bit < field.width; ++bit) {
    U8& byte = expected[(field.offset + bit) / 8];
    const int place = (field.offset + bit) % 8;
    // The old bit is cleared before the new one is put in, or a 0 could not replace a 1 of the
    // background.
    byte = static_cast<U8>((byte & ~(1 << place)) | (value >> bit & 1) << place);
  }
  // The accessor works on this buffer and not on a copy, which is why the write can be checked in
  // `image`. The buffer ends with the function, so each call attaches its own before it touches a
  // field.
  accessor.attachBuf(image.data(), static_cast<U32>(len));
  accessor.setField64(field.id, value);
  // Comparing the whole image, not just the field, is what catches a write that spills into
  // neighbouring bits.
  EXPECT_EQ(image, expected);
  // The write went by id and the read goes by name, so the two ways of reaching a field must
  // agree.
  EXPECT_EQ(accessor.stringField(std::string(field.name)), value);
}

TEST(Directory, AWriteReadsBackAndTouchesNoOtherBit) {
  for (const auto* accessorClass : Catalogue::all()) {
    for (const U8 chip : all) {
      for (const auto& field : accessorClass->fields(ChipType{chip})) {
        SCOPED_TRACE(Qel::format("{}.{} on {}", accessorClass->name(), field.name, chip));
        // Created inside the field loop, so a class that lists no fields for a chip is not created
        // for it here.
        const auto accessor = accessorClass->create(ChipType{chip});
        EXPECT_EQ(accessor->fieldWidth(field.id), field.width);
        EXPECT_EQ(accessor->fieldOffset(field.id), field.offset);
        // `setField64` takes a single 64-bit value, so wider fields are left to the read test
        // below, as are the read-only ones. The check also keeps the shift count in the next
        // statement from going negative.
        if (field.readOnly || field.width > 64) {
          continue;
        }
        // All ones in the width of the field: for 5 bits, the shift by 59 leaves 31. A width of 64
        // shifts by 0 and keeps the full value.
        const U64 max = ~U64{0} >> (64 - field.width);
        // The whole entry is reached by words; the shortest image that holds the field, mostly not.
        for (const std::size_t len : {4 * accessor->width(), (field.offset + field.width + 7) / 8}) {
          // Ones over zeros and zeros over ones show bits that are missed or spill over. Uniform
          // values cannot show bits in the wrong order, so a mixed value over a mixed background
          // follows.
          expectWrite(*accessor, field, max, 0x00, len);
          expectWrite(*accessor, field, 0, 0xff, len);
          expectWrite(*accessor, field, 0x9e3779b97f4a7c15 & max, 0x5a, len);
        }
      }
    }
  }
}

// Complements the write test: reads are compared with bits picked out of a known image, so an
// error made alike in writing and reading cannot cancel out.
TEST(Directory, EveryFieldReadsItsOwnBits) {
  for (const auto* accessorClass : Catalogue::all()) {
    for (const U8 chip : all) {
      for (const auto& field : accessorClass->fields(ChipType{chip})) {
        SCOPED_TRACE(Qel::format("{}.{} on {}", accessorClass->name(), field.name, chip));
        const auto accessor = accessorClass->create(ChipType{chip});
        std::vector<U8> image(4 * accessor->width());
        for (std::size_t byte = 0; byte < image.size(); ++byte) {
          // The bytes run 0x3b, 0xd8, 0x75 and so on, cut to eight bits. As the factor is odd, no
          // value returns within 256 bytes, and the widest entry has 17 words, or 68 bytes; so
          // reading a wrong byte gives a different value.
          image[byte] = static_cast<U8>(0x9d * byte + 0x3b);
        }
        accessor->attachBuf(image.data(), static_cast<U32>(image.size()));
        // Read-only and wide fields too, the wide ones a 64-bit word at a time.
        for (int word = 0; 64 * word < field.width; ++word) {
          U64 expected = 0;
          // The last word may be partial: a field of 100 bits takes 64 from word 0 and 36 from
          // word 1. Bits above those stay zero in `expected`, so the accessor must not return
          // stray bits there.
          for (int bit = 0; bit < std::min(64, field.width - 64 * word); ++bit) {
            const int at = field.offset + 64 * word + bit;
            // The bit is widened before the shift, since `bit` goes up to 63. The `1U` makes the
            // result unsigned; a signed one would be a narrowing conversion inside the braces and
            // would not compile.
            expected |= U64{image[at / 8] >> at % 8 & 1U} << bit;
          }
          EXPECT_EQ(accessor->stringField(std::string(field.name), static_cast<U16>(word)), expected) << word;
        }
      }
    }
  }
}

TEST(Directory, NoTwoEntriesShareAnAddress) {
  for (const U8 chip : all) {
    // Started afresh for each chip, as addresses may repeat between chips. The flag in the key
    // keeps tables and registers apart, so equal numbers in the two kinds do not count as a clash.
    std::map<std::pair<bool, AsicUtils::SchanAddress>, std::string_view> owner;
    for (const auto* accessorClass : Catalogue::all()) {
      const std::string_view name = accessorClass->name();
      // The two ESEM classes share a memory, and the CLMAC ports of Jericho3 a register.
      const bool shared = name == "EsemSnmpDestDb" || (chip >= BCM88860_A0 && name.starts_with("Cl"));
      // A class known to share its addresses gets an empty list and so claims none.
      // `EsemSnmpSrcDb` is still entered, so its memory remains guarded against the other classes.
      for (const auto& position :
           shared ? std::vector<AsicUtils::Position>{} : accessorClass->positions(ChipType{chip})) {
        // `try_emplace` leaves an existing owner in place and returns it, so the message can name
        // both classes. Each listed position is expected to have an address.
        const auto [first, isNew] = owner.try_emplace(
            {accessorClass->isTable(), accessorClass->address(ChipType{chip}, position).value()}, name);
        // Stops at the first clash; two overlapping tables would otherwise report one failure for
        // each entry they share.
        ASSERT_TRUE(isNew) << name << " and " << first->second << " on " << +chip;
      }
    }
  }
}

}  // namespace
}  // namespace Hardware
