/*
 * Runs the port-level writers for mirroring, sFlow and tap ports against a bench of four unlike
 * chips and checks the exact rows they leave. Most tests build a port's info by hand, write it to
 * the ring, settle the bench and then compare. The mirror writers also note what they wrote in a
 * record that the caller owns and passes to each of them, and one test replays that record over
 * spoilt tables. Row keys start with the core, so many expectations also name a second core that
 * must stay empty.
 */
#include "DuveMivo/chip/MirrorInitConfig.h"
#include "DuveMivo/chip/PortMirrorConfig.h"
#include "DuveMivo/chip/SflowTypes.h"
#include "DuveMivo/chip/TapPortInfo.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/MivoStatus.h"
#include "tests/DuveMivo/chip/ChipBench.h"

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;
using Vorin::IntfId;

// Ports are numbered in this order across the FAPs, from system port 256 on: Ethernet6 is 261,
// Ethernet11 is 262 and Ethernet31 is 282. The tests below rely on these numbers, so a change to a
// port range shifts them.
constexpr const char* mixedFaps = R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-6},
                                      {name: Fap1, chip: BCM88480_A0, ports: Ethernet11-30},
                                      {name: Fap2, chip: BCM88860_A0, ports: Ethernet31-34},
                                      {name: Fap3, chip: BCM88800_A0, ports: Ethernet41-80}])";

// The caller states the place outright and nothing is looked up, so a test can name a FAP that
// does not exist. The interface is Ethernet2 whatever the place, and VLAN indexes not listed stay
// unset.
template <class Info>
Info portInfo(U16 fap, U8 core, U32 fapPort, std::initializer_list<std::pair<U32, U32>> profileByVid) {
  Info info(IntfId("Ethernet2"));
  info.fapId = FapId(fap);
  info.localCoreId = LocalCoreId(core);
  info.localPortId = fapPort;
  for (const auto& [vid, profile] : profileByVid) {
    info.mirrorProfileIs(VidIndex(vid), SnifProfile(profile));
  }
  return info;
}

TEST(PortMirrorWriters, RxWritesOneEntryForEachVlanIndexInTheChipsOwnBlocks) {
  ChipBench bench(mixedFaps);
  PortMirrorTablesRecord record;
  const auto write = [&](const RxPortMirrorInfo& info) {
    RxPortMirrorConfig{bench.status, &record, info}.writeHw(bench.writeRing());
  };
  // A port with no profile set enqueues nothing, and a FAP out of range throws before anything
  // reaches the ring. The version of 0 below confirms both.
  write(portInfo<RxPortMirrorInfo>(0, 0, 5, {}));
  EXPECT_THROW(write(portInfo<RxPortMirrorInfo>(129, 0, 5, {{0, 1}})), Qel::RangeException);
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 0U);

  // The last part of a key is the VLAN index times a block size plus the FAP port. The block is
  // 256 on Fap0, so index 7 and port 5 give 7 * 256 + 5 = 1797. It is 1024 on Fap1 and Fap3, where
  // index 7 gives 7173 and index 1 gives 1029.
  write(portInfo<RxPortMirrorInfo>(0, 1, 5, {{0, 3}, {7, 4}}));
  write(portInfo<RxPortMirrorInfo>(1, 0, 5, {{7, 6}}));
  write(portInfo<RxPortMirrorInfo>(3, 0, 5, {{1, 2}}));
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/IhpLlMirrorProfile: {"1,0,5": {llMirrorProfile: 3}, "1,0,1797": {llMirrorProfile: 4}, "0,0,5": null}
    sim/chip/Fap1/IhpLlMirrorProfile: {"0,0,7173": {llMirrorProfile: 6}}
    sim/chip/Fap3/IhpLlMirrorProfile: {"0,0,1029": {llMirrorProfile: 2}}
  )");
}

TEST(PortMirrorWriters, TxAndEpmfWriteTheirOwnCoreAndTheMappingOfAllCores) {
  ChipBench bench(mixedFaps);
  PortMirrorTablesRecord record;
  // The eight VLAN indexes share one 24-bit value with three bits each, index 0 lowest. Index 0
  // with profile 1 and index 7 with profile 6 give (6 << 21) + 1 = 0xC00001.
  const auto writeTx = [&](U32 profile) {
    TxPortMirrorConfig{bench.status, &record, portInfo<TxPortMirrorInfo>(0, 1, 2, {{0, 1}, {7, profile}}), {{{1, 9}}}}
        .writeHw(bench.writeRing());
  };
  // Profiles 1 to 7 are valid for TX; 0 and 8 stop the process. A death test runs its statement in
  // a child process, so the ring and the record here stay as they were.
  EXPECT_DEATH(writeTx(0), "validTxMirrorProfileId");
  EXPECT_DEATH(writeTx(8), "validTxMirrorProfileId");
  TraceCapture warnings("MivoCmdRing/0");
  // Both writes go to the same port and the later one wins, so the row holds 6. Exactly one of the
  // two logs the warning.
  writeTx(7);
  writeTx(6);
  EXPECT_EQ(warnings.count("srcIntf::Ethernet2 fapName::Fap0 mirrorProfileId::"), 1U);
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/TxLlMirrorProfile: {"1,0,2": {outPortMirrorProfile: 0xC00001}, "0,0,2": null}
    sim/chip/Fap0/TxMirrorProfileMapping: {"0,0,0": {txMirProfile1: 9}, "1,0,0": {txMirProfile1: 9}}
  )");

  // The session name "s" ties the two infos together: EPMF profile 2 takes the TX profile 5 of the
  // same session, hence epmfSnifProfile2: 5 on core 1 alone.
  const auto tx = std::make_shared<TxMirrorInfo>();
  const auto epmf = std::make_shared<EpmfMirrorInfo>();
  tx->txMirrorSessionInfoIs("s")->txProfileIdIs(5);
  epmf->epmfMirrorSessionInfoIs("s")->epmfProfileIdIs(2);
  EpmfPortMirrorConfig{bench.status, &record, tx, {{{5, 4}}}, epmf, FapId(0), LocalCoreId(1)}.writeHw(
      bench.writeRing());
  bench.settle();
  // The mapping register is written whole, not merged. Slot 5 gets 4, and slot 1, which held 9
  // from the TX write, falls back to 0.
  bench.expect(R"(
    sim/chip/Fap0/CfgMapSniffToMirrorAction: {"1,0,0": {epmfSnifProfile2: 5}, "0,0,0": null}
    sim/chip/Fap0/TxMirrorProfileMapping: {"0,0,0": {txMirProfile1: 0, txMirProfile5: 4}}
  )");

  // A caller that writes the map once for many ports or cores leaves it out of each.
  TxPortMirrorConfig{bench.status, &record, portInfo<TxPortMirrorInfo>(0, 0, 3, {{0, 1}, {7, 2}}), {{{2, 8}}}, false}
      .writeHw(bench.writeRing());
  EpmfPortMirrorConfig{bench.status, &record, tx, {{{5, 6}}}, epmf, FapId(0), LocalCoreId(0), false}.writeHw(
      bench.writeRing());
  bench.settle();
  // The maps {2, 8} and {5, 6} were passed but not written: slot 2 is still 0 and slot 5 still
  // holds 4. The ports' own rows are written all the same.
  bench.expect(R"(
    sim/chip/Fap0/TxLlMirrorProfile: {"0,0,3": {outPortMirrorProfile: 0x400001}}
    sim/chip/Fap0/CfgMapSniffToMirrorAction: {"0,0,0": {epmfSnifProfile2: 5}}
    sim/chip/Fap0/TxMirrorProfileMapping: {"0,0,0": {txMirProfile2: 0, txMirProfile5: 4}}
  )");
}

TEST(PortMirrorWriters, EgressSflowGivesAllVlanIndexesOneProfile) {
  ChipBench bench(mixedFaps);
  PortMirrorTablesRecord record;
  const auto write = [&](const char* intf, U32 profile) {
    SflowTxPortConfig{bench.status, &record, IntfId(intf), SnifProfile(profile)}.writeHw(bench.writeRing());
    bench.settle();
  };
  // Profile 5 repeated in all eight three-bit fields is 0xB6DB6D. Ethernet33 is the third port of
  // Fap2, on core 2.
  write("Ethernet33", 5);
  bench.expect(R"(sim/chip/Fap2/TxLlMirrorProfile: {"2,0,3": {outPortMirrorProfile: 0xB6DB6D}, "0,0,3": null})");
  // Profile 0 takes the port out of egress sFlow, which shows as a row that is gone.
  write("Ethernet33", 0);
  bench.expect(R"(sim/chip/Fap2/TxLlMirrorProfile: {"2,0,3": null})");
  EXPECT_THROW(write("Ethernet99", 5), Qel::RangeException);
}

// Whoever wrote a TX or RX profile or a FAP's map, the record writes again what was written last, each block's tables
// on their own, and nothing of the FAP once another chip has come under its id.
TEST(PortMirrorWriters, TheRecordWritesAgainWhatEachWriterWroteLastUntilAnotherChipTakesTheFap) {
  ChipBench bench(mixedFaps);
  PortMirrorTablesRecord record;
  TxPortMirrorConfig{bench.status, &record, portInfo<TxPortMirrorInfo>(0, 1, 2, {{0, 1}, {7, 1}}), {{{1, 9}}}}.writeHw(
      bench.writeRing());
  TxPortMirrorConfig{bench.status, &record, portInfo<TxPortMirrorInfo>(0, 0, 3, {{0, 2}, {7, 2}}), {{{2, 8}}}}.writeHw(
      bench.writeRing());
  SflowTxPortConfig{bench.status, &record, IntfId("Ethernet1"), SnifProfile(7)}.writeHw(bench.writeRing());
  // The record has to remember a zero too. If it dropped the port here, the replay below could not
  // remove the spoilt row "0,0,1".
  SflowTxPortConfig{bench.status, &record, IntfId("Ethernet1"), SnifProfile(0)}.writeHw(bench.writeRing());
  BlankPortMirrorConfig{bench.status, &record, FapId(0), 3, LocalCoreId(0), false}.writeHw(bench.writeRing());
  RxPortMirrorConfig{bench.status, &record, portInfo<RxPortMirrorInfo>(0, 1, 2, {{0, 3}, {7, 5}})}.writeHw(
      bench.writeRing());
  // This write names only index 7, so the port's index 0 keeps profile 3 from the write before, in
  // the chip and in the record. The key for index 7 is 7 * 256 + 2 = 1794.
  RxPortMirrorConfig{bench.status, &record, portInfo<RxPortMirrorInfo>(0, 1, 2, {{7, 4}})}.writeHw(bench.writeRing());
  RxPortMirrorConfig{bench.status, &record, portInfo<RxPortMirrorInfo>(0, 0, 4, {{7, 0}})}.writeHw(bench.writeRing());
  bench.settle();
  constexpr const char* txWritten = R"(
    sim/chip/Fap0/TxLlMirrorProfile: {"1,0,2": {outPortMirrorProfile: 0x200001}, "0,0,1": null, "0,0,3": null}
    sim/chip/Fap0/TxMirrorProfileMapping: {"0,0,0": {txMirProfile1: 0, txMirProfile2: 8}}
  )";
  constexpr const char* rxWritten = R"(
    sim/chip/Fap0/IhpLlMirrorProfile: {"1,0,2": {llMirrorProfile: 3}, "1,0,1794": {llMirrorProfile: 4}, "0,0,1796": null}
  )";
  bench.expect(txWritten);
  bench.expect(rxWritten);
  // Six matches one entry for each port and direction plus one for the map: three TX ports, two RX
  // ports and the map of FAP 0. Repeated writes to a port do not add entries.
  EXPECT_EQ(record.entries(), 6U);

  constexpr const char* txSpoilt = R"(
    sim/chip/Fap0/TxLlMirrorProfile:
      {"1,0,2": {outPortMirrorProfile: 0xFFFFFF}, "0,0,1": {outPortMirrorProfile: 0x249249},
       "0,0,3": {outPortMirrorProfile: 0x249249}}
    sim/chip/Fap0/TxMirrorProfileMapping: {"1,0,0": {txMirProfile2: 1}}
  )";
  constexpr const char* rxSpoilt = R"(
    sim/chip/Fap0/IhpLlMirrorProfile: {"1,0,2": null, "1,0,1794": {llMirrorProfile: 15}, "0,0,1796": {llMirrorProfile: 15}}
  )";
  // Nothing comes back where the record holds nothing of the FAP.
  const auto nothingComesBack = [&](FapId fap) {
    bench.patch(txSpoilt);
    bench.patch(rxSpoilt);
    record.writeTxAgain(bench.writeRing(), bench.status, fap);
    record.writeRxAgain(bench.writeRing(), bench.status, fap);
    bench.settle();
    bench.expect(txSpoilt);
    bench.expect(rxSpoilt);
  };
  nothingComesBack(FapId(1));
  // The TX replay must leave the RX tables spoilt, which shows that each direction can be restored
  // without the other.
  record.writeTxAgain(bench.writeRing(), bench.status, FapId(0));
  bench.settle();
  bench.expect(txWritten);
  bench.expect(rxSpoilt);
  record.writeRxAgain(bench.writeRing(), bench.status, FapId(0));
  bench.settle();
  bench.expect(rxWritten);

  // A new arrival number marks FAP 0 as holding another chip. After that the replays write
  // nothing, and the record ends up empty.
  bench.status->fapArrivals.ofFap[FapId(0)] = ++bench.status->fapArrivals.last;
  nothingComesBack(FapId(0));
  EXPECT_EQ(record.entries(), 0U);
}

class MirrorInit : public testing::Test {
 protected:
  /// Gives the system ports two queue pairs each, from twice their FAP port on.
  void mapQueuePairs(std::initializer_list<U32> systemPorts) {
    // Queue pairs follow from the FAP port: port 5 gets base 10 and so owns pairs 10 and 11. The
    // port must already be in the bench's port map.
    for (const U32 number : systemPorts) {
      const SystemPhyPortId port(number);
      tmMapping->portTmMapIs(port, {.baseQPair = 2 * bench.status->portMap(port).fapPortId, .numQPairs = 2});
    }
  }
  void write(const Fapmask& fapmask) {
    MirrorInitConfig{bench.status, tmMapping, channels, {}}.writeHw(bench.writeRing(), fapmask);
    bench.settle();
  }

  ChipBench bench{mixedFaps};
  const Pelto::Ptr<DuveTm::TmMapping> tmMapping = std::make_shared<DuveTm::TmMapping>();
  const Pelto::Ptr<IreCtxtMapInfo> channels = std::make_shared<IreCtxtMapInfo>();
};

TEST_F(MirrorInit, HandsOutRecycleChannelsByCoreOnTheJericho2FapsOfTheMask) {
  // Ethernet3 has no queue pairs; Ethernet11 is on a FAP outside the mask, and Ethernet31 on a Jericho3.
  mapQueuePairs({256, 257, 260, 262, 282});
  // FAP 2 is in the mask without receiving recycle channels; it still gets its code map and stack
  // action register. FAP 1 is outside the mask and gets nothing.
  write(Fapmask::of(0) | Fapmask::of(2));

  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 1U);
  // Channels start at 32 on each core and go up by port. Ethernet1 and Ethernet5 share core 0 and
  // get 32 and 33, while Ethernet2 on core 1 starts again at 32. Both queue pairs of a port point
  // to its one channel.
  EXPECT_EQ(Qel::valueToString(channels->mirrChannelMap()), "[Ethernet1: 32, Ethernet2: 32, Ethernet5: 33]");
  bench.expect(R"(
    sim/chip/Fap0/MirrQpToChannelMap:
      {"0,0,2": {channel: 32}, "0,0,3": {channel: 32}, "0,0,4": null, "1,0,2": null, "1,0,4": {channel: 32},
       "0,0,6": null, "0,0,10": {channel: 33}, "0,0,11": {channel: 33}, "0,0,12": null}
    sim/chip/Fap0/CfgMirrorActionNullProfile: {"1,0,0": {cfgMirrorActionNullProfile: 7}}
    sim/chip/Fap0/CfgMapSniffToMirrorAction: {"1,0,0": {epmfSnifProfile0: 7, epmfSnifProfile3: 3}}
    sim/chip/Fap1/IppdMirrorCodeToCmd: {"0,0,1": null}
    sim/chip/Fap2/IppdMirrorCodeToCmd: {"3,0,1": {mirrorCommand: 1}, "3,0,31": {mirrorCommand: 31}}
    sim/chip/Fap2/CfgMapStackActionProfileIdx: {"3,0,0": {cfgMapStackActionProfileIdxMirror: 2}}
  )");
}

TEST_F(MirrorInit, SkipsAPortOnACoreThatTheFapDoesNotHave) {
  mapQueuePairs({256, 257, 258});
  // Moves Ethernet2, system port 257, to core 2 of a FAP that has no such core. The port is traced
  // and passed over without using up a channel, so Ethernet3 gets 33.
  bench.patch("hardware/duve/system/status/duve: {coreMap: {257: {core: 2}}}");
  TraceCapture traces("MivoCmdRing/8");
  write(Fapmask::of(0));
  EXPECT_EQ(Qel::valueToString(channels->mirrChannelMap()), "[Ethernet1: 32, Ethernet3: 33]");
  EXPECT_EQ(traces.count("sppid:257 is on core 2"), 1U);
}

TEST(TapPortInfo, WritesTheRegistersOfThePortsKindOfMac) {
  ChipBench bench(mixedFaps);
  // The register writers need the FAP, the NIF port and the kind of MAC filled in first. The mask
  // starts from a default; the call with false takes bits away and the one with true adds them, so
  // the 0x19 expected below has bit 0 set and no bit of 0x20840.
  const auto write = [&](const char* name, U16 fap) {
    const auto port = tapPortInfoFactory(bench.status, nullptr, IntfId(name));
    port->fapId = FapId(fap);
    port->nifPort = bench.status->nifPortId(port->intfId);
    port->clmac = isClmacBlock(bench.status, port->intfId);
    port->updateMacRsvMask(0x20840, false);
    port->updateMacRsvMask(0x1, true);
    port->writeRsvMask(bench.writeRing());
    port->writeRxMaxSize(bench.writeRing());
  };
  // An internal recirculation port has no MAC registers to write, so the ring stays untouched.
  write("InternalRecirc1", 0);
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 0U);

  write("Ethernet6", 0);
  // Ethernet26 and Ethernet27 lie on either side of the change of MAC on Fap1, blocks 15 and 16.
  // Ethernet72 and Ethernet73 do the same on Fap3, at blocks 31 and 32.
  write("Ethernet26", 1);
  write("Ethernet27", 1);
  write("Ethernet72", 3);
  write("Ethernet73", 3);
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/CdmacRsvMask: {"5,0,0": {mask: 0x19}}
    sim/chip/Fap1/CdmacRxMaxSize: {"15,0,0": {rxMaxSize: 16360}}
    sim/chip/Fap1/ClmacRxMaxSize: {"16,0,0": {rxMaxSize: 16360}}
    sim/chip/Fap3/CdmacRsvMask: {"31,0,0": {mask: 0x19}}
    sim/chip/Fap3/ClportMacRsvMask: {"32,0,0": {mask: 0x19}}
  )");

  // Without a primary SerDes the answer depends on the chip: false for Ethernet1 on the BCM88690,
  // true for Ethernet41 on the BCM88800. An interface that is not on the bench gives false instead
  // of throwing.
  bench.patch("hardware/duve/system/status/duve: {primarySerdesId: {Ethernet1: null, Ethernet41: null}}");
  EXPECT_FALSE(isClmacBlock(bench.status, IntfId("Ethernet1")));
  EXPECT_TRUE(isClmacBlock(bench.status, IntfId("Ethernet41")));
  EXPECT_FALSE(isClmacBlock(bench.status, IntfId("Ethernet99")));
}

TEST(TapPortInfo, ThePtcProfileGoesToThePortsCore) {
  ChipBench bench(mixedFaps);
  const auto mivoStatus = std::make_shared<MivoStatus>();
  const auto port = tapPortInfoFactory(bench.status, mivoStatus, IntfId("Ethernet2"));
  mivoStatus->tapPortIs(port->intfId)->vxlanStripIs(true);
  // The port has no FAP yet, so the write throws. FAP, FAP port and core must all be set first;
  // the row's key "1,0,2" is then made of core 1 and port 2.
  EXPECT_THROW(port->writePtcProfile(bench.writeRing(), true), Qel::RangeException);

  port->fapId = FapId(0);
  port->fapPortId = 2;
  port->coreId = LocalCoreId(1);
  port->writePtcProfile(bench.writeRing(), true);
  bench.settle();
  bench.expect(R"(sim/chip/Fap0/IppeLlrPtcTable: {"1,0,2": {llrPtcProfile: 3}, "0,0,2": null})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
