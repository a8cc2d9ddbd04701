// What an accessor says when it is misused, and what it traces.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DuveMivo/registers/DuveMivoMetaInfo.h"

namespace Hardware {
namespace {

// Pins how accessors fail when misused, and what they trace. Each EXPECT_DEATH runs its statement
// in a child process and matches the error output against a pattern, so the accessor in the test
// itself stays usable for the next line. Most patterns quote the failed condition, which tells the
// causes apart: a chip or variant without the item, an image too short, a value too large, or a
// name that is not found. The last test collects trace records through a sink shared by the whole
// process.
TEST(MisuseDeathTest, AnUnsupportedClassChipOrVariant) {
  EXPECT_DEATH(stringObj("NoSuchTable", BCM88859_A2, 0), "objMapIter != objMap.end.*invalid name given: NoSuchTable");
  EXPECT_DEATH(stringObj("EgressLlvpTable", BCM88690_B0, 1),
               "`0'.* chipType: BCM88690_B0 variant: 1 not in metainfo for EgressLlvpTable!");
  EXPECT_DEATH(FwdActProfileTable::entries(13, 0),
               "static U32 Hardware::FwdActProfileTable::entries\\(U32, U8\\).*`0'");
  EXPECT_DEATH(EgressOamLifDb::tableWidth(17, 1), "::width\\(.*`variant == 0'");
  EXPECT_DEATH(EgressOamLifDb::tableWidth(10, 2), "`0'");
}

TEST(MisuseDeathTest, ADimensionThatTheClassLacks) {
  EXPECT_DEATH(stringObj("IreIntfConfig", BCM88690_B0, 0)->entries(), "entries invalid for this class");
  EXPECT_DEATH(stringObj("IreCtxtMap", BCM88690_B0, 0)->maxIdentifier(), "maxIdentifier invalid for this class");
  EXPECT_DEATH(CdmacRxMaxSize::maxIdentifier(10, 0), "`0'");
  // A missing dimension has no uniform answer: some static methods fail, while others return a
  // neutral 0 or 1, which may differ between chips.
  EXPECT_EQ(IreIntfConfig::maxIdentifier(10, 0), 0U);
  EXPECT_EQ(EventorTxContextQueueType::addrStride(10, 0), 1U);
  EXPECT_EQ(EventorTxContextQueueType(BCM88860_A0).addrStride(), 0U);
  EXPECT_EQ(EventorTransmitHeaderStack::addrStride(17, 0), 1U);
}

TEST(MisuseDeathTest, AFieldThatTheChipLacks) {
  FwdActProfileTable::WithStorage entry(BCM88690_B0);
  // Asking about a missing field is allowed, and the answers are false and width 0. Setting,
  // reading or locating it fails, even with the value 0, and so does its own Len method.
  EXPECT_FALSE(entry.isMirrorCodeClearValid());
  EXPECT_FALSE(entry.isFieldValid(206));
  EXPECT_EQ(entry.fieldWidth(206), 0);
  EXPECT_DEATH(entry.mirrorCodeClearIs(0), "mirrorCodeClearIs\\(U8\\).*`0'");
  EXPECT_DEATH(entry.mirrorCodeClear(), "`0'");
  EXPECT_DEATH(entry.fieldOffset(206), "`0'");
  EXPECT_DEATH(entry.mirrorCodeClearLen(), " chipType: BCM88690_B0 variant: 0 does not have field MIRROR_CODE_CLEAR");
}

// Through the fast path of whole words too: every field that some chip has, on every chip that lacks it.
TEST(MisuseDeathTest, EveryFieldOnEveryChipThatLacksIt) {
  for (const auto* accessorClass : AsicUtils::Catalogue::all()) {
    // Maps each field name found on any of the chips to whether it cannot be set through a 64-bit
    // value. It is filled completely before the second loop, which needs the names that a given
    // chip lacks.
    std::map<std::string_view, bool> unsettable;
    for (const U8 chip : {10, 11, 12, 14, 15, 16, 17, 20, 25}) {
      for (const auto& field : accessorClass->fields(ChipType{chip})) {
        unsettable[field.name] = field.readOnly || field.width > 64;
      }
    }
    for (const U8 chip : {10, 11, 12, 14, 15, 16, 17, 20, 25}) {
      // A class without variants on this chip cannot be created there.
      if (accessorClass->variantCount(ChipType{chip}) == 0) {
        continue;
      }
      const auto accessor = accessorClass->create(ChipType{chip});
      for (const auto& [name, onlyRead] : unsettable) {
        if (!accessorClass->field(ChipType{chip}, name)) {
          const Pelto::String stem(name);
          SCOPED_TRACE(Qel::format("{}.{} on {}", accessorClass->name(), name, chip));
          // Setting a read-only or wide field by name is refused on every chip with another
          // message, so only a read can show that this chip lacks it.
          if (onlyRead) {
            EXPECT_DEATH(accessor->stringField(stem), "`0'");
          } else {
            EXPECT_DEATH(accessor->stringFieldIs(stem, 0), "`0'");
          }
        }
      }
    }
  }
}

TEST(MisuseDeathTest, AShortImageThenALargeValue) {
  U8 image[36] = {};
  FwdActProfileTable entry(BCM88850_A0);
  EXPECT_DEATH(entry.trap(), "`len_ >= 1'");
  entry.attachBuf(image, 31);
  // 0xffff is too large for the field as well, but the length is checked first. With enough bytes
  // attached, the same setter goes on to complain about the value.
  EXPECT_DEATH(entry.reservedIs(0xffff), "`len_ >= 32'");
  EXPECT_DEATH(entry.reservedMask(), "`len_ >= 32'");
  entry.attachBuf(image, sizeof image);
  EXPECT_DEATH(entry.reservedIs(0x200), "`value <= 0x1ff'");
  // Reading all fields at once needs 40 bytes, more than any single field here, so the 36 that
  // satisfied the setter are too few.
  EXPECT_DEATH(entry.getAllFields(), "`len_ >= 40'");
}

TEST(MisuseDeathTest, AccessByIdAndName) {
  EsemSnmpSrcDb::WithStorage entry(BCM88690_B0);
  // The value is narrowed to eight bits before the range check: 0x101 becomes 1 and passes, while
  // 0x102 becomes 2 and fails.
  entry.setField64(103, 0x101);
  EXPECT_EQ(entry.stringField("found", 9), 1U);
  EXPECT_DEATH(entry.setField64(103, 0x102), "`value <= 0x1'");
  EXPECT_EQ(entry.fieldWidth(999), 0);
  EXPECT_DEATH(entry.fieldOffset(999), "`false'");
  for (const U32 unknownConstOrWide : {999, 20, 75}) {
    EXPECT_DEATH(entry.setField64(unknownConstOrWide, 0), "`false'");
  }
  EXPECT_DEATH(entry.stringFieldIs("entry", 0), "`false' failed.\n");
  EXPECT_DEATH(entry.stringFieldIs("appId", 0), "fieldName not found or is const\\.");
  // Names are case-sensitive: "found" is read above.
  EXPECT_DEATH(entry.stringField("FOUND", 0), "fieldName not found\\.");
}

TEST(MisuseDeathTest, AWordBeyondAWideField) {
  EXPECT_DEATH(stringObj("SnifSysHeaderInfoTable", BCM88690_B0, 0)->stringField("ftmhBaseData", 2), "`index < 2'");
  EXPECT_DEATH(stringObj("EsemSnmpSrcDb", BCM88690_B0, 0)->stringField("entry", 4), "`index < 4'");
  EXPECT_DEATH(stringObj("TxMirrorAction", BCM88860_A0, 0)->stringField("trapMirrorActionTableVector", 8),
               "`index < 8'");
}

TEST(MisuseDeathTest, AnIndexBeyondAFamily) {
  CgmMirrorRjctSettings::WithStorage settings(BCM88690_B0);
  EXPECT_DEATH(settings.reasonTypeIs(16, 0), "Array index 16 out of range for reasonTypeIs");
  // Index 8 belongs to the family, so the helper passes it on to reasonType8, which fails because
  // this chip lacks that field. Index 16 is refused by the helper itself.
  EXPECT_DEATH(settings.reasonType(8), "reasonType8\\(\\) const.*`0'");
}

TEST(MisuseDeathTest, MissingTags) {
  U8 image[24] = {};
  // An all-zero image lacks the tags, and the message names the first one missed: value 1 at bit
  // 145 here, value 3 at bit 169 below.
  EXPECT_DEATH(EsemSnmpSrcDb(BCM88690_B0, image, 24, true), "sizeof\\( U8 \\), 1, 145 \\); \\( n == 1 \\)");
  EXPECT_DEATH(EsemSnmpDestDb(BCM88690_B0, image, 24, true), "sizeof\\( U8 \\), 3, 169 \\); \\( n == 1 \\)");
  // The length is checked whether the constructor is to write the tags or to verify them.
  for (const bool existing : {false, true}) {
    EXPECT_DEATH(EsemSnmpSrcDb(BCM88690_B0, image, 22, existing), "`len_ >= 23'");
  }
}

TEST(Trace, NamesEachOperationByItsSignature) {
  std::vector<std::string> records;
  Qel::traceSinkIs(
      [&](const Qel::TraceRecord& record) { records.push_back(Qel::format("{} {}", record.level, record.text)); });
  Qel::traceSettingIs("AsicUtilsDuveMivoMetaInfo/*");
  EgressLlvpTable::WithStorage entry(BCM88480_B0);
  entry.incomingTagStructureIs(5);
  EXPECT_EQ(entry.incomingTagStructure(), 5);
  // One call leaves four records: fieldWidth asks isFieldValid, which asks isCTagOffsetValid, and
  // then cTagOffsetLen gives the width. The width() call after it leaves none.
  entry.fieldWidth(48);
  entry.width();
  entry.hasIdentifier(1);
  U32 out = 0;
  EgressLlvpTable::getSchanAddress(17, 0, out, out, out, 0, 0, 0);
  Qel::traceSettingDelAll();
  // The sink refers to the local `records`, so it must be removed before the test returns.
  Qel::traceSinkIs({});

  const std::string pair = " chipType: 16 variant: 0";
  const std::string addressing =
      "static bool Hardware::EgressLlvpTable::getSchanAddress(U32, U8, U32&, U32&, U32&, U16, U32, U16)"
      " chipType: 17 variant: 0";
  const std::vector<std::string> expected = {
      "8 EgressLlvpTable chipType: BCM88480_B0 variant: 0",
      "8 void Hardware::EgressLlvpTable::incomingTagStructureIs(U8)" + pair,
      "8 U8 Hardware::EgressLlvpTable::incomingTagStructure() const" + pair,
      "8 virtual U16 Hardware::EgressLlvpTable::fieldWidth(U32) const" + pair,
      "8 virtual bool Hardware::EgressLlvpTable::isFieldValid(U32) const" + pair,
      "8 bool Hardware::EgressLlvpTable::isCTagOffsetValid() const" + pair,
      "8 U16 Hardware::EgressLlvpTable::cTagOffsetLen() const" + pair,
      "8 static bool Hardware::EgressLlvpTable::hasIdentifier(U32, U8, U32)" + pair + " identifier: 1",
      "8 " + addressing,
      "0 " + addressing + " failed.",
  };
  EXPECT_EQ(records, expected);
}

}  // namespace
}  // namespace Hardware
