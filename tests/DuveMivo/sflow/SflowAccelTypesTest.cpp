/*
 * Checks the value types and the index allocator that accelerated sFlow builds on, mostly without
 * a chip. Keys and values are made by their factories and compared bit by bit, because these
 * numbers end up in the chips' tables. Bounded types are pushed one past their limit, where they
 * must throw and not truncate. The last test alone runs a write through the command ring to
 * simulated chips and reads the tables back.
 */
#include <gtest/gtest.h>

#include "DuveMivo/sflow/SflowAccelAllocator.h"
#include "DuveMivo/sflow/SflowAccelTypes.h"
#include "DuveMivo/sflow/SflowSchanCmdTypes.h"
#include "platform/entities/DuveStatus.h"
#include "tests/DuveMivo/chip/ChipBench.h"

namespace Hardware::Duve::Mivo {
namespace {

Vorin::IntfId intf(const char* name) { return Vorin::IntfId(name); }

TEST(SflowEsemKey, EachKindOfInterfaceHasItsTablesAndDestination) {
  struct Case {
    SflowEsemKey key;
    SflowEsemKeyType type;
    U32 destination;
    U16 sysInLif;
  };
  // The destination's third byte tells the kind and its low 16 bits the port or flow: index 257 is
  // 0x0101, so a port gives 0x020101. A LAG also sets bit 15 of the low half, so index 3 becomes
  // 0x8003 and the destination 0x088003. The egress sub-interface key has the port form even under
  // a Port-Channel name, while the ingress one follows the name.
  const Case cases[] = {
      {SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Ethernet1"), 257, 0), both, 0x020101, 0},
      // Only the low 16 bits of an index count.
      {SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Ethernet1"), 0x70101, 9), both, 0x020101, 9},
      {SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Port-Channel5"), 3, 0), both, 0x088003, 0},
      {SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Port-Channel5.7"), 0x0803, 0), both, 0x088803, 0},
      {SflowEsemKey::esemKeyFromPlatIntfIndex(intf("DropVoq1"), 300, 0), egress, 0x01012C, 0},
      {SflowEsemKey::esemKeyForIngressSubIntf(intf("Ethernet1.100"), 257, 100), ingress, 0x020101, 100},
      {SflowEsemKey::esemKeyForIngressSubIntf(intf("Port-Channel5.100"), 3, 100), ingress, 0x088003, 100},
      {SflowEsemKey::esemKeyForEgressSubIntf(intf("Port-Channel5.100"), 257), egress, 0x020101, 0},
      {SflowEsemKey::esemKeyForSnoopMirrorPort(9), egress, 0x030009, 0},
      {SflowEsemKey::esemKeyForFlow(0x10064), egress, 0x010064, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Qel::valueToString(c.key));
    EXPECT_EQ(c.key.type, c.type);
    EXPECT_EQ(c.key.destination, c.destination);
    EXPECT_EQ(c.key.sysInLif, c.sysInLif);
  }
  EXPECT_EQ(cases[0].key.intfId, intf("Ethernet1"));
  // A flow belongs to no interface, so its key carries the default id.
  EXPECT_EQ(SflowEsemKey::esemKeyForFlow(1).intfId, Vorin::IntfId());
}

TEST(SflowEsemKey, AMemberIdLiesAboveTheLagIdOfTheMode) {
  const auto status = std::make_shared<Status>();
  // LAG 3, member 2, in the mode with 10 LAG-id bits: 0x8000 | 2 << 10 | 3.
  const SflowEsemKey member = SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Port-Channel5"), 0x0803, 0);
  const SflowEsemKey lag = SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Port-Channel5"), 0x0003, 0);
  EXPECT_EQ(member.sysPort(), 0x8803);
  // The LAG mode is not part of the key: the same key is judged by whatever mode the status holds
  // at the call.
  EXPECT_TRUE(member.isLagMemberKey(*status));
  EXPECT_FALSE(lag.isLagMemberKey(*status));
  // With 7 LAG-id bits, LAG 0x7F has no member id; 0x8803 still has one.
  status->lagModeIs(lagMode128x256);
  EXPECT_FALSE(SflowEsemKey::esemKeyFromPlatIntfIndex(intf("Port-Channel5"), 0x007F, 0).isLagMemberKey(*status));
  // With 7 LAG-id bits, 0x0803 >> 7 is 16, so the unchanged key now reads as member 16 of LAG 3.
  EXPECT_TRUE(member.isLagMemberKey(*status));
}

TEST(SflowEsemValue, TheFormatLiesAboveTheIndex) {
  // The compact form has the format in its top 2 bits and the index in the other 30: 0xC0000005 is
  // format 3, index 5. The full form moves the format to bit 32 and leaves the index all 32 bits.
  const SflowEsemValue compact = SflowEsemValue::esemValueFromCompactForm(0xC0000005);
  EXPECT_EQ(compact.ifFormat(), 3);
  EXPECT_EQ(compact.ifIndex(), 5U);
  const SflowEsemValue widest = SflowEsemValue::esemValueFromCompactForm(0x3FFFFFFF);
  EXPECT_EQ(widest.ifFormat(), 0);
  EXPECT_EQ(widest.ifIndex(), 0x3FFFFFFFU);
  const SflowEsemValue full = SflowEsemValue::esemValueFromFormatIfIndex(2, 0xFFFFFFFF);
  EXPECT_EQ(full.ifFormat(), 2);
  EXPECT_EQ(full.ifIndex(), 0xFFFFFFFFU);
  EXPECT_EQ(full.value, 0x2FFFFFFFFU);
  // Format 4 would need bit 34, one more than the value has. The inner handler checks the text and
  // rethrows, since the macro must still see the exception to check its type.
  EXPECT_THROW(
      {
        try {
          SflowEsemValue::esemValueFromFormatIfIndex(4, 0);
        } catch (const Qel::RangeException& error) {
          EXPECT_STREQ(error.what(), "U34::value < 0 or > 0x03ffffffff not allowed");
          throw;
        }
      },
      Qel::RangeException);
}

TEST(SflowAccelTypes, BoundedValuesRefuseWhatTheirWidthCannotHold) {
  // Takes a callable so that the construction happens inside the try. A value that is let through
  // gives "accepted", which lets one comparison cover both outcomes.
  const auto message = [](auto make) {
    try {
      make();
    } catch (const Qel::RangeException& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(message([] { Qel::UBits<21>(0x200000); }), "U21::value < 0 or > 0x001fffff not allowed");
  EXPECT_EQ(message([] { Qel::UBits<20>(0x100000); }), "U20::value < 0 or > 0x000fffff not allowed");
  EXPECT_EQ(message([] { Qel::UBits<21>(0x1FFFFF); }), "accepted");
  EXPECT_EQ(message([] { EventorContextId(16); }), "accepted");
  // The upper bound named here is the type's null, so an id can hold null itself but nothing above
  // it.
  EXPECT_EQ(message([] { EventorBuilderId(17); }),
            "Hardware::Duve::Mivo::EventorBuilderId::value < Hardware::Duve::Mivo::EventorBuilderId::min or > "
            "Hardware::Duve::Mivo::EventorBuilderId::null not allowed");
  EXPECT_FALSE(EventorContextId().valid());

  SflowAccelResourceMgrConfig config("sflowAccelResMgrConfig");
  EXPECT_TRUE(config.enableSampling());
  config.dscpValueIs(63);
  EXPECT_EQ(message([&] { config.dscpValueIs(64); }),
            "Hardware::Duve::Mivo::SflowAccelResourceMgrConfig::dscpValue < 0 or > 63 not allowed");
  // The refused 64 left the earlier value in place: the range is checked before anything is
  // stored.
  EXPECT_EQ(config.dscpValue(), 63);
  EXPECT_EQ(config.sflowTrapProfile.take(FapId(3)), (SflowTrapProfile{MulticastId(65535), IPv4}));
}

TEST(SflowAccelTypes, ASampleIsSizedByItsMode) {
  EXPECT_EQ(FlowSampleHeaderAndRecord::sampledDataLength(sflowModeFlowSample), 184);
  // The expanded form is 12 bytes longer, as source, input and output each spend another 4-byte
  // word on a separate format.
  EXPECT_EQ(FlowSampleHeaderAndRecord::sampledDataLength(sflowModeExpandedFlowSample), 196);
  EXPECT_EQ(FlowSampleHeaderAndRecord::flowSampleHeaderDataFormat(sflowModeFlowSample), 1);
  EXPECT_EQ(FlowSampleHeaderAndRecord::flowSampleHeaderDataFormat(sflowModeExpandedFlowSample), 3);
  // A mode without a sample layout ends the process instead of returning a length; the macro runs
  // the call in a child process, so the other tests go on.
  EXPECT_DEATH(FlowSampleHeaderAndRecord::sampledDataLength(sflowModeSoftware), "Unhandled 1");
}

TEST(SflowAccelAllocator, HandsOutFreeIndexesAndCountsOperations) {
  SflowAccelAllocator allocator(8);
  EXPECT_TRUE(allocator.allocateIndexAtPos(0));
  EXPECT_FALSE(allocator.allocateIndexAtPos(0));
  // The refused second claim of index 0 is not counted.
  EXPECT_EQ(allocator.stats().allocatedCount, 1U);
  for (U32 expected = 1; expected < 8; ++expected) {
    EXPECT_EQ(allocator.allocateIndex(), expected);
  }
  // A full allocator answers with the invalid index, and the count stays at 8: one claim by
  // position and seven by search.
  EXPECT_EQ(allocator.allocateIndex(), SflowAccelAllocator::invalidIdx);
  EXPECT_EQ(allocator.stats().allocatedCount, 8U);

  allocator.freeIndex(5);
  // Freeing a free index still counts as an operation, so freedCount is 2 although only one index
  // came back.
  allocator.freeIndex(5);
  EXPECT_EQ(allocator.stats().freedCount, 2U);
  EXPECT_EQ(allocator.allocateIndex(), 5U);
  EXPECT_FALSE(allocator.allocateIndexAtPos(8));
  // Index 8 lies just past the end, so freeing it adds nothing to hand out and the next request
  // still fails.
  allocator.freeIndex(8);
  EXPECT_EQ(allocator.allocateIndex(), SflowAccelAllocator::invalidIdx);

  // The size must fit in 20 bits, which makes 0xFFFFF the largest.
  EXPECT_EQ(SflowAccelAllocator(0xFFFFF).size(), 0xFFFFFU);
  EXPECT_THROW(SflowAccelAllocator(0x100000), Qel::RangeException);
}

TEST(SflowHwInitConfig, ProgramsBothProfilesOnTheJericho2Family) {
  ChipBench bench(
      R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-2}, {name: J3, chip: BCM88860_A0, ports: Ethernet9}])");
  SflowHwInitConfig{bench.status}.writeAllHw(bench.writeRing());
  // The write goes through the command ring, so the bench has to settle before the tables are
  // read.
  bench.settle();
  bench.expect(R"(
    sim/chip/J2/CfgPemEsemDefaultResultProfile:
      "0,0,0": {cfgPemEsemDefaultResultProfile1: 3, cfgPemEsemDefaultResultProfile2: 3}
      "1,0,0": {cfgPemEsemDefaultResultProfile1: 3, cfgPemEsemDefaultResultProfile2: 3}
  )");
  EXPECT_TRUE(bench.read("sim/chip/J3/CfgPemEsemDefaultResultProfile").members.empty());
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
