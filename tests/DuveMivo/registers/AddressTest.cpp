/*
 * Checks the address, access type and block that register and table classes work out for a
 * position on a chip, and how they turn a position down. Good positions go through the catalogue
 * by name, as run-time accessors, and are compared with a table of known answers. Bad ones go
 * through `refuses`, which calls the static function of a class. An unsupported chip and variant,
 * or a spare identifier, must give false with the outputs untouched, while an index outside its
 * range must end the process. The last test covers the port-to-block functions on their own.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "DuveMivo/registers/DuveMivoMetaInfo.h"

namespace Hardware {
namespace {

// A known answer for one position. The array elements of a table lie one after another, which the
// numbers show: `SnifActionTable` on chip 25 at array index 2, entry 5 expects address 69, and
// with 32 entries to an element that is 2 * 32 + 5.
struct Case {
  const char* name;
  U8 chip;
  AsicUtils::Position position;
  AsicUtils::SchanAddress expected;
};

// class, chip, {variant, identifier, array index, entry}, {address, access type, block}
const Case cases[] = {
    {"IreCtxtMap", 10, {0, 1, 0, 4095}, {0x10fff, 12, 8}},
    {"IreCtxtMap", 11, {0, 0, 0, 6143}, {0x37ff, 6, 4}},
    {"IreCtxtMap", 20, {0, 3, 0, 255}, {255, 0, 784}},
    {"IreIntfConfig", 12, {0, 1}, {0x112, 14, 24}},
    {"IreIntfConfig", 16, {}, {0x110, 24, 10}},
    {"IppeLlrLlvp", 17, {0, 3, 0, 1023}, {0x6203ff, 0, 0x322}},
    {"IppeLlrPtcTable", 10, {0, 1, 0, 255}, {0x6400ff, 30, 9}},
    {"IppePinfoLlr", 11, {0, 0, 0, 1023}, {0x6003ff, 4, 10}},
    {"IhpLlMirrorProfile", 15, {0, 0, 0, 8191}, {0x631fff, 16, 17}},
    {"TxMirrorProfileMapping", 20, {0, 2}, {0x153, 0, 0x222}},
    {"IppeFilteringActionProfiles", 12, {0, 1}, {0x12d, 0, 26}},
    {"IppaVttTrapStrengths0", 10, {0, 1}, {0x16c, 22, 9}},
    {"IppaVttTrapStrengths0", 20, {0, 3}, {0x16a, 0, 0x324}},
    {"IppfVttTrapStrengths0", 10, {0, 1}, {0x16a, 0, 10}},
    {"IppfVttTrapStrengths0", 15, {}, {0x171, 24, 12}},
    {"IhbSnifActProfile", 11, {1, 0, 0, 2}, {0x2080002, 8, 9}},
    {"IhbSnifActProfile", 20, {2, 3, 0, 31}, {0x207001f, 0, 807}},
    {"SnoopCodeToCmd", 10, {0, 1, 0, 511}, {0x20b01ff, 28, 9}},
    {"IppdMirrorCodeToCmd", 20, {0, 2, 0, 1}, {0x20a0001, 0, 0x227}},
    {"IppdStatSampleCodeToCmd", 14, {0, 0, 0, 19}, {0x20d0013, 10, 14}},
    {"FwdActProfileTable", 10, {0, 0, 0, 511}, {0x20e01ff, 14, 2}},
    {"FwdActProfileTable", 16, {0, 0, 0, 256}, {0x20f0100, 2, 18}},
    {"SnifSysHeaderInfoTable", 10, {0, 1, 0, 127}, {0x3007f, 4, 10}},
    {"SnifSysHeaderInfoTable", 11, {1}, {0x30000, 28, 9}},
    {"SnifSysHeaderInfoTable", 25, {1, 2}, {0x30000, 0, 602}},
    {"SnifActionTable", 10, {0, 1, 2, 31}, {0xe2005f, 22, 8}},
    {"SnifActionTable", 11, {0, 0, 1, 0}, {0x669a0, 22, 1}},
    {"SnifActionTable", 25, {0, 3, 2, 5}, {69, 0, 785}},
    {"CgmMirrorRjctActionTable", 12, {0, 1, 0, 7}, {0x2178007, 0, 24}},
    {"CgmMirrorRjctActionRegister", 10, {0, 1}, {0x414, 22, 8}},
    {"CgmMirrorRjctReasonMask", 15, {0, 1}, {0x22c, 24, 13}},
    {"CgmMirrorRjctReasonMask2", 20, {0, 3, 0, 15}, {0xe5800f, 0, 851}},
    {"CgmMirrorRjctSettings", 11, {0, 1}, {0x1a2, 22, 1}},
    {"EtppaPerPortTable", 16, {0, 0, 0, 1023}, {0x22103ff, 8, 8}},
    {"Gen5EtppaOutPerPortTable", 17, {0, 2, 0, 255}, {0x15700ff, 0, 543}},
    {"EtppaPrpPortAttributes", 20, {0, 1, 0, 1}, {0x2c00001, 0, 287}},
    {"EtppaMappingOutlifProfile", 25, {}, {0x1610000, 0, 31}},
    {"EtppaPphBaseFieldsCg2", 12, {0, 1}, {861, 26, 25}},
    {"CfgMapSniffToMirrorAction", 11, {}, {0x90c, 20, 5}},
    {"EgressProtocolMap", 10, {0, 1, 0, 255}, {0x1300ff, 10, 10}},
    {"TunnelEncapQosMapTable", 11, {0}, {0x110000, 2, 9}},
    {"TunnelEncapQosMapTable", 11, {1}, {0x2690000, 8, 4}},
    {"TxLlMirrorProfile", 25, {0, 3, 0, 255}, {0x200ff, 0, 0x320}},
    {"TxMirrorAction", 14, {0, 1}, {0x117, 28, 13}},
    {"CfgMirrorActionNullProfile", 15, {}, {0x123, 16, 9}},
    {"EgressLlvpTable", 10, {0, 1, 0, 5}, {0x2120005, 12, 10}},
    {"EtppcTerminationPortAttributes", 17, {0, 3, 0, 255}, {0x21e00ff, 0, 801}},
    {"CfgStackMirrorActionProfile", 17, {0, 2}, {0x841, 0, 0x221}},
    {"CfgMapStackActionProfileIdx", 16, {}, {0x84b, 24, 9}},
    {"CfgPemEsemDefaultResultProfile", 12, {0, 1}, {0x812, 30, 25}},
    {"MirrQpToChannelMap", 11, {0, 0, 0, 1023}, {0x503ff, 4, 4}},
    {"EsemSnmpSrcDb", 17, {0, 3, 0, 1023}, {0x143ff, 0, 798}},
    {"EsemSnmpDestDb", 12, {}, {0x63000, 24, 36}},
    {"EgressOamLifDb", 10, {1, 0, 0, 5}, {0x69005, 2, 5}},
    {"EgressOamLifDb", 20, {0, 2}, {0x9000, 0, 542}},
    {"CdmacRsvMask", 10, {0, 5}, {0x8012001, 0, 67}},
    {"CdmacRsvMask", 10, {0, 47}, {0x8012003, 0, 72}},
    {"CdmacRsvMask", 10, {0, 48}, {0x4012000, 0, 112}},
    {"CdmacRxMaxSize", 11, {0, 31}, {0x8011103, 0, 70}},
    {"CdmacRxMaxSize", 12, {0, 143}, {0x4011207, 0, 112}},
    {"CdmacRxMaxSize", 15, {0, 9}, {0x4011201, 0, 68}},
    {"ClmacRxMaxSize", 11, {0, 127}, {0x60703, 0, 94}},
    {"ClmacRxMaxSize", 25, {0, 131}, {0x181c00, 0, 1872}},
    {"ClportMacRsvMask", 16, {0, 51}, {0x20803, 0, 79}},
    {"ClportMacRsvMask", 20, {0, 147}, {0x82000, 0, 1872}},
    {"EventorSpaceRegions", 10, {0, 0, 1, 31}, {0xdf003f, 10, 6}},
    {"EventorEvpckHeaderStack", 17, {0, 0, 15}, {358, 0, 224}},
    {"EventorEvpckHeaderStackSize", 11, {0, 1}, {359, 2, 13}},
    {"EventorEvpckHeaderTimestampSel", 20, {}, {359, 0, 224}},
    {"EventorMainMemBankType", 12, {0, 0, 7}, {489, 28, 36}},
    {"EventorPipeSelector", 16, {}, {260, 24, 20}},
    {"EventorRxEvpckHeaderStackSize", 25, {}, {376, 0, 224}},
    {"EventorRxToTxMap", 10, {0, 1}, {378, 10, 6}},
    {"EventorRxiEnable", 14, {}, {1055, 28, 36}},
    {"EventorRxMainBufferThreshold", 16, {}, {671, 24, 20}},
    {"EventorTransmitHeaderStack", 10, {0, 0, 31}, {322, 10, 6}},
    {"EventorTransmitHeaderStackSize", 10, {0, 0, 15}, {341, 10, 6}},
    {"EventorTxContextQueueMaxSize", 17, {0, 0, 15}, {412, 0, 224}},
    {"EventorTxContextQueueTimeout", 12, {0, 0, 15}, {394, 28, 36}},
    {"EventorTxContextQueueType", 25, {}, {291, 0, 224}},
    {"EventorTxEngDummyPattern", 15, {}, {668, 24, 20}},
};

TEST(Address, IsWhereTheChipHasTheEntry) {
  for (const auto& [name, chip, position, expected] : cases) {
    // The variant is bound when the accessor is created; the rest of the position goes with the
    // call. The result of `find` is used at once, so a row must carry a name that the catalogue
    // knows.
    const auto accessor = AsicUtils::Catalogue::find(name)->create(ChipType{chip}, position.variant);
    U32 address = 0, accType = 0, block = 0;
    // The entry comes before the array index here, the reverse of their order in a row. Both are
    // plain numbers, so swapping them would still compile.
    EXPECT_TRUE(accessor->getSchanAddress(address, accType, block, position.identifier, position.tableEntry,
                                          position.arrayIndex));
    // Comparing the three as one tuple puts them all in a single failure message. The `+` promotes
    // the chip to int; a `U8` would be printed as a character.
    EXPECT_EQ(std::tie(address, accType, block), std::tie(expected.schanAddr, expected.accType, expected.dstBlk))
        << name << " on " << +chip;
  }
}

/// Whether the class answers false, and leaves the outputs alone.
template <class Class>
bool refuses(U32 chip, U8 variant, U16 identifier, U32 entry = 0, U16 arrayIndex = 0) {
  // The starting values differ from each other and from zero, so an output that is cleared, or
  // mixed up with another, before the refusal shows up as a change.
  U32 address = 1, accType = 2, block = 3;
  return !Class::getSchanAddress(chip, variant, address, accType, block, identifier, entry, arrayIndex) &&
         address == 1 && accType == 2 && block == 3;
}

// The pair of chip and variant has to be looked at before the rest: identifier 9 and entry 600 are
// both out of range for `FwdActProfileTable`, yet variant 1 on chip 11 gives false and does not
// end the process.
TEST(Address, IsRefusedForAnUnsupportedPairWhateverThePosition) {
  EXPECT_TRUE(refuses<EgressLlvpTable>(17, 0, 0));
  // 256 + 10 would become the supported chip 10 if the number were cut to eight bits, so this
  // holds the class to comparing the full 32-bit value.
  EXPECT_TRUE(refuses<EgressLlvpTable>(256 + 10, 0, 0));
  EXPECT_TRUE(refuses<FwdActProfileTable>(11, 1, 9, 600));
  EXPECT_TRUE(refuses<EgressOamLifDb>(17, 1, 0));
  EXPECT_TRUE(refuses<CdmacRsvMask>(25, 0, 0));
}

// The spare identifier equals the instance count: 2 on chips 10 and 12, 4 on chips 17 and 25. It
// passes the identifier check but has no address, hence false; one more, as with identifier 5 on
// chip 25 in the next test, is fatal.
TEST(Address, IsRefusedForTheSpareIdentifierOfAChipWithSeveralInstances) {
  EXPECT_TRUE(refuses<TxMirrorAction>(10, 0, 2));
  EXPECT_TRUE(refuses<TxMirrorProfileMapping>(25, 0, 4));
  EXPECT_TRUE(refuses<CgmMirrorRjctActionRegister>(10, 0, 2));
  EXPECT_TRUE(refuses<CgmMirrorRjctReasonMask>(12, 0, 2));
  EXPECT_TRUE(refuses<CgmMirrorRjctSettings>(17, 0, 4));
}

// The second argument is a regular expression searched for in the error output of the dying child
// process, so the parentheses of a condition are escaped. The text of the failed condition is part
// of what is tested, and it varies: one array element is checked as `== 0` on chip 12 and as `< 1`
// on chip 20 for the same class.
TEST(AddressDeathTest, APositionOutOfRangeIsFatal) {
  EXPECT_DEATH(refuses<EtppaPerPortTable>(14, 0, 0, 256), "`tableEntry < 256'");
  EXPECT_DEATH(refuses<IreIntfConfig>(10, 0, 0, 1), "`tableEntry == 0'");
  EXPECT_DEATH(refuses<IppeLlrLlvp>(12, 0, 0, 0, 1), "`arrayIndex == 0'");
  EXPECT_DEATH(refuses<IppeLlrLlvp>(20, 0, 0, 0, 1), "`arrayIndex < 1'");
  EXPECT_DEATH(refuses<IreIntfConfig>(10, 0, 0, 0, 1), "`arrayIndex < 1'");
  EXPECT_DEATH(refuses<SnifActionTable>(10, 0, 0, 0, 3), "`arrayIndex < 3'");
  // Chip 11 has one instance and this class has no spare identifier, so 1 is already out of range.
  EXPECT_DEATH(refuses<CfgMapSniffToMirrorAction>(11, 0, 1), "`hasIdentifier\\( chipType, variant, identifier \\)'");
  EXPECT_DEATH(refuses<TxMirrorAction>(25, 0, 5), "`hasIdentifier\\( chipType, variant, identifier \\)'");
}

// Ports fail in stages. On chip 10, port 96 is within the general limit of 624 but belongs to no
// block, while 700 breaks the limit itself.
TEST(AddressDeathTest, APortWithoutTheRegisterIsFatal) {
  EXPECT_DEATH(refuses<CdmacRsvMask>(10, 0, 96), "Identifier out of range");
  EXPECT_DEATH(refuses<CdmacRsvMask>(10, 0, 700), "`identifier < 624'");
  // With two bad arguments the message shows which check runs first: here the array index, but in
  // the `ClportMacRsvMask` line below the search for the port.
  EXPECT_DEATH(refuses<CdmacRsvMask>(10, 0, 700, 0, 1), "`arrayIndex == 0'");
  EXPECT_DEATH(refuses<ClmacRxMaxSize>(16, 0, 1280), "`identifier < 1280'");
  EXPECT_DEATH(refuses<ClmacRxMaxSize>(11, 0, 31), "Identifier out of range");
  EXPECT_DEATH(refuses<ClmacRxMaxSize>(25, 0, 144), "`foundCount > 0'");
  EXPECT_DEATH(refuses<ClportMacRsvMask>(11, 0, 128, 0, 1), "`foundCount > 0'");
}

TEST(PortBlocks, NameThePlaceOfAClportPort) {
  // chip, port, index, block, lowest block
  const int rows[][5] = {{11, 38, 2, 1152, 1136},  {11, 31, -1, -1, 1136},  {11, 127, 3, 1504, 1136},
                         {11, 128, -1, -1, 1136},  {15, 51, 3, 1264, 1136}, {17, 145, 1, 1872, 1872},
                         {25, 128, 0, 1872, 1872}, {25, 144, -1, -1, 1872}, {10, 38, -1, -1, -1},
                         {-1, 38, -1, -1, -1}};
  // -1 stands for no answer. On chip 11, port 38 has index 38 % 4 = 2, and its block is (38 - 32)
  // / 4 = 1 step of 16 above the lowest, 1136 + 16 = 1152. Port 31 has no place there, yet the
  // lowest block is still given, as it depends on the chip alone.
  for (const auto& [chip, port, index, block, lowest] : rows) {
    EXPECT_EQ(socBlkClportPortBlockIndex(chip, port), index) << chip << " " << port;
    EXPECT_EQ(socBlkClportPortBlock(chip, port), block) << chip << " " << port;
    EXPECT_EQ(socBlkClportMinBlock(chip), lowest) << chip;
  }
}

}  // namespace
}  // namespace Hardware
