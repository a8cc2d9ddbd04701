// Images as the chips expect them, written as one hexadecimal number with bit 0 at the right.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DuveMivo/registers/DuveMivoMetaInfo.h"

namespace Hardware {
namespace {

using AsicUtils::Catalogue;

// Checks, chip by chip, where register and table fields land in the images that the accessors
// build. The table-driven tests make an accessor by name and chip number, set its fields by name
// and compare the whole image as text, so a stray bit shows as well as a wrong value. Others use
// the typed classes, whose WithStorage form brings its own image while the plain form works on a
// buffer handed in. The rest cover the catalogue, which finds classes and fields by name and
// recognises exact-match entries by their tags, and the parser of raw hexadecimal values.
std::string hex(const AsicUtils::AsicBase& accessor) { return Detail::toHex(accessor.image()); }

// One row: the named fields are set in order on a new accessor of variant 0, and the whole image
// must then equal `image`. Bits outside the named fields count too, so an empty list pins what a
// new entry holds by itself.
struct Case {
  const char* name;
  U8 chip;
  std::vector<std::pair<const char*, U64>> values;
  std::string image;
};

// Each 32-bit word is eight hexadecimal digits, so this shifts the digits up by whole words. For
// example, above(4, "0x20000") is bit 17 + 4 * 32 = 145.
std::string above(int zeroWords, const char* digits) { return digits + std::string(8 * zeroWords, '0'); }

// A class repeats where its layout moves between chips. SnifActionTable on 12 has destinationOw at
// bit 0 and destination at bit 1, so 0x12345 gives 0x2468b in the low digits; on 15 destination
// starts at bit 0 and destinationOw is bit 21, which gives 0x212345. Values larger than the field
// are deliberate input as well: IreCtxtMap on 10 takes 0x1ab and keeps 0xab at bit 8, and the
// 0x1ffff given to mirrorRjctActionQnum on 10 ends as 0xffff.
const Case cases[] = {
    {"EgressLlvpTable", 14, {{"incomingTagStructure", 0x1f}, {"cTagOffset", 1}}, "0xf9"},
    {"EtppaPerPortTable", 10, {{"llvpProfile", 7}, {"prpContextPortProfile", 3}}, "0x180070000"},
    {"EtppaPerPortTable", 11, {{"llvpProfile", 7}, {"portEmAccCmd", 17}}, "0x2200001c0000"},
    {"Gen5EtppaOutPerPortTable", 20, {{"forwardCodeSelectionPortType", 15}}, "0xf000000000"},
    {"EtppcTerminationPortAttributes", 17, {{"forwardingContextPortProfile", 9}}, "0x48000"},
    {"EtppaPphBaseFieldsCg2", 12, {{"pphPphValue1Cg2InnerOffset", 83}, {"pphPphValue1Cg2Width", 3}}, above(7, "0x353")},
    {"CfgMapStackActionProfileIdx", 17, {{"cfgMapStackActionProfileIdxMirror", 2}}, "0x200"},
    {"TxLlMirrorProfile", 20, {{"outPortMirrorProfile", 0xabcdef}}, above(8, "0xabcdef")},
    {"TxMirrorAction", 10, {{"mirrorActionValid1", 1}, {"mirrorRecycleCmd0", 9}}, "0x32000000000"},
    {"TxMirrorAction", 12, {{"mirrorRecycleCmd7", 9}}, above(9, "0x90000000")},
    {"TxMirrorAction", 17, {{"mirrorProbabilityIdx2", 7}, {"mirrorCropPacket", 3}}, "0xe000060"},
    {"TxMirrorProfileMapping", 15, {{"txMirProfile3", 0x1ff}}, "0xff8000000"},
    {"IppeLlrLlvp", 25, {{"incomingTagStructure", 31}, {"acceptableFrameTypeAction", 1}}, "0x7d0"},
    {"IppeLlrPtcTable", 15, {{"llrPtcProfile", 0x1230}, {"ptcProfile", 5}}, "0x1235"},
    {"IppePinfoLlr", 10, {{"defaultCpuTrapCode", 258}, {"defaultActionProfileFwd", 15}}, "0x7c0800000000"},
    {"IppaVttTrapStrengths0", 10, {{"vttActionProfileSaMulticastFwd", 7}}, "0xe00000"},
    {"IppeFilteringActionProfiles", 11, {{"actionProfileSaEqualsDaFwd", 15}}, "0x780"},
    {"IreCtxtMap", 10, {{"portTerminationContext", 0x1ab}}, "0xab00"},
    {"IreCtxtMap", 11, {{"portTerminationContext", 0x3ff}}, "0x7fe00"},
    {"IreIntfConfig", 16, {{"interfaceEgqPri1BaseAddr", 0x1fff}}, "0x3ffe000"},
    {"FwdActProfileTable", 10, {{"destinationValue", 0x1fffff}, {"fwdDestinationValid", 1}}, "0x7ffffe"},
    {"FwdActProfileTable", 16, {{"fwdLayerIndexOverwrite", 1}, {"fwdLayerIndexValue", 2}}, above(6, "0xa0000")},
    {"FwdActProfileTable", 17, {{"fwdLayerIndexOverwrite", 1}, {"fwdLayerIndexValue", 3}}, above(6, "0x2c0000")},
    {"SnifActionTable", 10, {{"destination", 0x12345}, {"tc", 7}, {"type", 1}}, "0x81c000012345"},
    {"SnifActionTable", 12, {{"destination", 0x12345}, {"destinationOw", 1}, {"type", 1}}, "0x100000002468b"},
    {"SnifActionTable", 15, {{"destination", 0x12345}, {"destinationOw", 1}}, "0x212345"},
    {"SnifSysHeaderInfoTable", 10, {{"sniffAppendMode", 1}, {"headerSize", 39}}, above(15, "0x93800000")},
    {"SnifSysHeaderInfoTable", 17, {{"sniffAppendMode", 1}, {"cropPktSize", 128}}, above(16, "0x8100")},
    {"CgmMirrorRjctActionTable", 12, {{"qnum", 0x3ffff}, {"actionType", 3}}, "0x3003ffff"},
    {"CgmMirrorRjctActionRegister", 10, {{"mirrorRjctActionQnum", 0x1ffff}, {"mirrorRjctActionTc", 7}}, "0xe00000ffff"},
    {"CgmMirrorRjctActionRegister", 15, {{"mirrorRjctActionCmd", 0x1f}}, "0xf8000"},
    {"CgmMirrorRjctReasonMask", 12, {{"mirrorRjctReason7RjctMask", 1}}, above(10, "0x200")},
    {"CgmMirrorRjctSettings", 15, {{"mirrorRjctReasonType", 0x12345678}}, "0x159e00000000"},
    {"CgmMirrorRjctSettings", 20, {{"reasonType8", 1}, {"mirrorRjctMaxRate", 1}}, "0x4000400000000000"},
    {"EventorSpaceRegions", 10, {{"bufferEndAddr", 0x7fff}}, "0x3fff8000"},
    {"EventorPipeSelector", 17, {{"epniSelPipe", 3}, {"ireSelPipe", 2}}, "0xb"},
    {"EventorEvpckHeaderStack", 11, {{"evpckHeaderStackEn", 1}, {"evpckHeaderStackDomainId", 0x56}}, "0x1000000005600"},
    {"EventorRxMainBufferThreshold", 12, {{"rxBufferTh3", 0x155}}, "0xaa8000000"},
    // A new exact-match entry holds its tags.
    {"EsemSnmpSrcDb", 10, {}, above(4, "0x20000")},
    {"EsemSnmpSrcDb", 15, {{"systemPort", 0x100}, {"command", 0x120}}, "0x1000000000000000000000000000000020120"},
    {"EsemSnmpSrcDb", 17, {}, above(4, "0x240000016200")},
    {"EsemSnmpDestDb", 12, {}, above(2, "0x1200000000000000000000100000")},
    {"EsemSnmpDestDb", 17, {}, above(2, "0x20800000000000000000000b1000")},
    {"EgressOamLifDb", 10, {{"counterInterface", 3}}, "0x120000000000000000000020000000000c0000000000"},
};

TEST(Image, HasEachFieldWhereTheChipLooksForIt) {
  for (const auto& [name, chip, values, image] : cases) {
    const auto accessor = stringObj(name, ChipType{chip}, 0);
    for (const auto& [field, value] : values) {
      accessor->stringFieldIs(field, value);
    }
    // The unary plus promotes the U8 to int; without it the message would show the chip as a
    // character.
    EXPECT_EQ(hex(*accessor), image) << name << " on " << +chip;
  }
}

// Each row gives the number of bits that the fields of a class fill on a chip, counted from bit 0.
// The mask must be exactly that run of ones, so a hole between two fields fails, and so does a
// field that reaches too high. Zero stands for a class without any field there, whose mask is
// empty.
TEST(Image, FieldsCoverTheirBitsWithoutAGap) {
  const std::tuple<const char*, U8, int> rows[] = {{"FwdActProfileTable", 10, 249},
                                                   {"FwdActProfileTable", 12, 249},
                                                   {"FwdActProfileTable", 16, 249},
                                                   {"FwdActProfileTable", 20, 289},
                                                   {"SnifActionTable", 11, 50},
                                                   {"SnifActionTable", 14, 51},
                                                   {"SnifActionTable", 25, 69},
                                                   {"SnifSysHeaderInfoTable", 16, 512},
                                                   {"SnifSysHeaderInfoTable", 20, 528},
                                                   {"CgmMirrorRjctActionTable", 14, 102},
                                                   {"CgmMirrorRjctActionRegister", 10, 86},
                                                   {"CgmMirrorRjctActionRegister", 11, 89},
                                                   {"CgmMirrorRjctActionRegister", 16, 98},
                                                   {"CgmMirrorRjctReasonMask", 11, 368},
                                                   {"CgmMirrorRjctReasonMask", 14, 376},
                                                   {"CgmMirrorRjctSettings", 11, 79},
                                                   {"CgmMirrorRjctSettings", 25, 159},
                                                   {"IreIntfConfig", 10, 72},
                                                   {"IreIntfConfig", 11, 78},
                                                   {"EsemSnmpSrcDb", 10, 183},
                                                   {"EsemSnmpDestDb", 17, 181},
                                                   {"EgressOamLifDb", 25, 181},
                                                   {"EventorRxMainBufferThreshold", 10, 144},
                                                   {"TxLlMirrorProfile", 17, 280},
                                                   {"IreCtxtMap", 17, 0}};
  for (const auto& [name, chip, bits] : rows) {
    Raw8192 expected;
    for (int bit = 0; bit < bits; ++bit) {
      // The image is little-endian: bit 9 is bit 1 of byte 1, so 2 is or-ed into that byte.
      expected[bit / 8] |= 1 << bit % 8;
    }
    EXPECT_EQ(stringObj(name, ChipType{chip}, 0)->allFieldsMask().stringValue(), expected.stringValue()) << name;
  }
}

TEST(Image, MasksAndWholeImagesKeepToTheFields) {
  IppePinfoLlr::WithStorage pinfo(BCM88690_B0);
  pinfo.defaultActionProfileFwdMask();
  pinfo.defaultActionProfileSnpMask();
  // The two masks add up in the image: four bits from 43 for the first field and three from 47 for
  // the second make bits 43 to 49.
  EXPECT_EQ(hex(pinfo), "0x3f80000000000");
  std::ranges::fill(pinfo.image(), 0xff);
  // With every bit of the image set, only bits 34 to 58 come back, so getAllFields drops what lies
  // outside the fields.
  const Raw128 fields = pinfo.getAllFields();
  EXPECT_EQ(fields.stringValue(), "0x7fffffc00000000");

  U8 word[] = {0xff, 0xff, 0xff, 0xff};
  // The return type follows the size of the class: a small one gives a plain integer, where the
  // larger one above gives a Raw128. The operand of decltype is not evaluated, so needing an image
  // is no matter here.
  static_assert(std::is_same_v<decltype(IppeLlrLlvp(BCM88800_A0).getAllFields()), U32>);
  // Bit 2 belongs to no field, hence 0x7fb and not 0x7ff.
  EXPECT_EQ(IppeLlrLlvp(BCM88800_A0, word, sizeof word).getAllFields(), 0x7fbU);
}

TEST(Image, AWideFieldTakesTheLowBitsOfARawValue) {
  SnifSysHeaderInfoTable::WithStorage entry(BCM88690_B0, 1);
  // The value has 96 bits and the field 80, so the leading 0xffff is dropped without a failure.
  entry.ftmhBaseSelectIs(*Raw128::parse("0xffff123456789abcdef01122"));
  EXPECT_EQ(hex(entry), "0x123456789abcdef0112200000000000000000000");
  EXPECT_EQ(entry.ftmhBaseSelect().stringValue(), "0x123456789abcdef01122");
  // By name, a wide field is read in 64-bit words, lowest first: word 0 holds the low 64 bits and
  // word 1 the remaining 16. A field that fits one word ignores the index, as the 7 below shows.
  EXPECT_EQ(entry.stringField("ftmhBaseSelect", 0), 0x56789abcdef01122U);
  EXPECT_EQ(entry.stringField("ftmhBaseSelect", 1), 0x1234U);
  EXPECT_EQ(entry.stringField("newSystemHeader", 7), 0U);

  EventorTransmitHeaderStack::WithStorage stack(BCM88870_A0);
  stack.transmitHeaderStackDataMask();
  EXPECT_EQ(hex(stack), "0x" + std::string(128, 'f'));
}

TEST(Image, IndexedHelpersReachTheNumberedFields) {
  TxMirrorAction::WithStorage action(BCM88890_A0);
  action.mirrActionValidByIdIs(7, 1);
  action.mirrProbabilityByIdxIs(7, 2);
  action.mirrPriorityByIdIs(7, 1);
  action.mirrCropPacketByIdIs(7, 2);
  action.mirrAppendOriginalFtmhByIdIs(7, 1);
  action.mirrRecycleCmdByIdIs(7, 0xa);
  // From bit 0 up, the profile holds valid (1 bit), probability (3), priority (1), crop (2),
  // append (1) and then the recycle command. The values make 1 + (2 << 1) + (1 << 4) + (2 << 5) +
  // (1 << 7) = 0xd5, with 0xa above it from bit 8.
  EXPECT_EQ(action.profileById(7), 0xad5U);
  // Profiles are 12 bits apart, so number 7 starts at bit 84: two words of zeros and 20 bits more.
  EXPECT_EQ(hex(action), above(2, "0xad500000"));

  CfgMapSniffToMirrorAction::WithStorage map(BCM88690_B0);
  map.epmfSnifProfileIs(2, 5);
  // Slots of three bits: slot 2 starts at bit 6, and 5 << 6 is 0x140.
  EXPECT_EQ(map.cfgMapSniffToMirrorAction(), 0x140);

  EventorRxMainBufferThreshold::WithStorage thresholds(BCM88690_B0);
  thresholds.rxBufferThIs(15, 0x1ff);
  // Thresholds of nine bits: number 15 starts at bit 135, which is bit 7 of the fifth word.
  EXPECT_EQ(hex(thresholds), above(4, "0xff80"));
}

TEST(ExactMatch, OnlyItsOwnClassRecognisesAnEntry) {
  for (const ChipType chip : {BCM88690_B0, BCM88480_A0, BCM88860_A0}) {
    for (const char* name : {"EsemSnmpSrcDb", "EsemSnmpDestDb", "EgressOamLifDb"}) {
      const auto entry = stringObj(name, chip, 0);
      for (const auto* other : Catalogue::all()) {
        // The comparison works both ways: the entry's own class must accept the image and every
        // other class in the catalogue must refuse it, including those that are no exact-match
        // tables.
        EXPECT_EQ(other->recognises(chip, entry->image()), other->name() == name) << name << " " << other->name();
      }
    }
  }
}

TEST(ExactMatch, ARecogniserNeedsAllTagsAndIgnoresTheImageOfAnUnknownVariant) {
  const EsemSnmpSrcDb::WithStorage entry(BCM88690_B0);
  // The fields span 183 bits, which takes 23 bytes. One byte less gives a plain false, where the
  // constructors would end the process.
  EXPECT_TRUE(EsemSnmpSrcDb::isEsemSnmpSrcDb(BCM88690_B0, entry.image().data(), 23, 0));
  EXPECT_FALSE(EsemSnmpSrcDb::isEsemSnmpSrcDb(BCM88690_B0, entry.image().data(), 22, 0));
  // For variant 1 the answer comes from the chip alone, so a null image is never read.
  // TunnelEncapQosMapTable below does the same even for variant 0.
  EXPECT_TRUE(EsemSnmpSrcDb::isEsemSnmpSrcDb(BCM88850_A0, nullptr, 0, 1));
  EXPECT_FALSE(EsemSnmpSrcDb::isEsemSnmpSrcDb(BCM88890_A0, nullptr, 0, 1));
  EXPECT_TRUE(TunnelEncapQosMapTable::isTunnelEncapQosMapTable(BCM88690_B0, nullptr, 0, 0));
  // The last argument says that the image already holds an entry, so the constructor checks the
  // tags and does not write them.
  EXPECT_EQ(EsemSnmpSrcDb(BCM88690_B0, entry.image().data(), 24, true).vmv(), 1);
}

TEST(Catalogue, EncodesAndDecodesByFieldName) {
  const auto& table = *Catalogue::find("SnifActionTable");
  EXPECT_FALSE(table.field(BCM88690_B0, "destinationOw"));
  const auto destination = table.field(BCM88850_A0, "destination").value();
  U8 image[8] = {1};
  // The field has 21 bits and 0x200000 needs 22, so encode reports false. The largest value that
  // fits goes in at bit 1 and leaves the neighbouring bit 0, set beforehand, as it was: 0x1fffff
  // << 1 | 1 is 0x3fffff.
  EXPECT_FALSE(destination.encode(image, *Raw1024::parse("0x200000")));
  EXPECT_TRUE(destination.encode(image, *Raw1024::parse("0x1fffff")));
  EXPECT_EQ(Detail::toHex(image), "0x3fffff");
  EXPECT_EQ(destination.decode(image).bits(0, 64), 0x1fffffU);

  EXPECT_EQ(table.positions(BCM88850_A0).size(), 2U * 3 * 32);
  EXPECT_EQ(Catalogue::find("CdmacRsvMask")->positions(BCM88850_A0).size(), 144U);
  EXPECT_TRUE(table.positions(chipTypeJericho).empty());
  // Entries count from 0, so 32 is the first index past the end. It yields no address instead of a
  // failed assertion.
  EXPECT_FALSE(table.address(BCM88850_A0, {.tableEntry = 32}));
}

TEST(Raw, ReadsOnlyHexadecimalNumbersThatFit) {
  EXPECT_EQ(Raw128::parse("0x000")->stringValue(), "0x0");
  // Leading zeros do not count towards the size: these 33 digits still fit 128 bits, while the 1
  // followed by 32 zeros below needs 129.
  EXPECT_EQ(Raw128::parse("0x0" + std::string(32, 'F'))->bits(64, 64), ~U64{0});
  for (const std::string& bad :
       {"0x1" + std::string(32, '0'), std::string("0x"), std::string("12"), std::string("0x1g")}) {
    EXPECT_FALSE(Raw128::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace Hardware
