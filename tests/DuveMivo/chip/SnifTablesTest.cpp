/*
 * Checks what the action command writers and hardware tables put into the chips. A test fills a
 * command collection, builds tables that look their commands up in it, and writes either through a
 * config, which covers several tables, or entry by entry through writeEntry(). Both ways go
 * through the bench's write ring, so settle() must come before expect(). In the action table keys
 * the middle number is the snif type. The trap table tests at the end work the same way, but set
 * their state on the table itself instead of in a collection.
 */
#include "DuveMivo/chip/ActionCmdConfig.h"
#include "DuveMivo/chip/DuveMivoSnifActionHwTable.h"
#include "DuveMivo/chip/DuveMivoSnifSysHeaderInfoHwTable.h"
#include "DuveMivo/chip/DuveMivoTrapTable.h"
#include "DuveMivo/registers/Itpp.h"
#include "tests/DuveMivo/chip/ChipBench.h"

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;

constexpr const char* oneFap = "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]";
// The two chips differ in entry layout and crop support, so the same write can be compared on Fap0
// and Fap1.
constexpr const char* bothFamilies =
    "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}, {name: Fap1, chip: BCM88860_A0, ports: Ethernet5-8}]";

// The trailing arguments are passed on as they are, so this also builds trap tables, which take no
// command collection.
template <class Table, class... Cmds>
Pelto::Ptr<Table> makeTable(ChipBench& bench, const Cmds&... cmds) {
  return std::make_shared<Table>("table", appIdMirroring, bench.status, cmds...);
}

void writeEntry(ChipBench& bench, const DuveSharedHwTable& table, TableIndex index,
                const Fapmask& fapmask = Fapmask::allFaps()) {
  // The table fills the batch first and the ring gets it afterwards, so an exception in
  // writeCmds() leaves nothing queued.
  const auto batch = SchanAccel::schanCmdsFactory();
  table.writeCmds(batch, index, fapmask);
  cmdBatchEnqHelper(bench.writeRing(), batch);
}

/// A writer for `cmd`, which its tables find under `key`.
ActionCmdSflowConfig sflowConfig(ChipBench& bench, const SflowActionCmdKey& key, const ActionCmdSflowInfo& cmd) {
  // Both tables share one collection. The key is independent of the mask inside `cmd`, so a test
  // can file a command where the lookup will miss it.
  const auto cmds = std::make_shared<SflowActionCmds>();
  cmds->actionCmdIs(key, cmd);
  return {bench.status, cmd, makeTable<SflowSnifActionHwTable>(bench, cmds),
          makeTable<SflowSnifSysHeaderInfoHwTable>(bench, cmds)};
}

ActionCmdSflowInfo acceleratedSflowCmd() {
  ActionCmdSflowInfo cmd;
  cmd.cmdMaskSflowConfig = Fapmask::allFaps();
  // Code 7 is the index in the code table and command 3 its value. The command also serves as the
  // profile, so the entries land at 3 and, in the header table, at 32 + 3 = 35. A prob of 1 is
  // written as 0xFFFFFF.
  cmd.statisticsCode = 7;
  cmd.statisticsCmd = 3;
  cmd.prob = 1;
  cmd.destinationId = {DestinationId::idTypeSnoopSysPort, 0x101};
  // cropEnable ends up in the action entry, whereas the cropPkt fields go into the header entry of
  // chips that have them.
  cmd.cropEnable = cmd.cudType = cmd.sniffAppendMode = cmd.cropPktEn = cmd.allowPadToCropSize = true;
  cmd.cropPktSize = 128;
  return cmd;
}

TEST(ActionCmdInfo, IsValidOnceItDiffersFromItsOwnTypesDefault) {
  EXPECT_FALSE(ActionCmdMirrorInfo() || ActionCmdSflowInfo() || ActionCmdPostcardInfo() ||
               ActionCmdMirrorOnDropInfo() || ActionCmdClbInfo());
  ActionCmdPostcardInfo postcard;
  // A default of 39 shows why validity is measured against the type's own default: a comparison
  // with zeros would make an untouched postcard valid.
  EXPECT_EQ(postcard.headerSize, 39);
  postcard.tcEnable = false;
  EXPECT_TRUE(postcard);

  ActionCmdMirrorInfo mirror;
  mirror.dpValue = 2;
  // Passing false keeps the dpValue set before, while passing true enables the field and resets it
  // to 0.
  mirror.setTcDp(false);
  EXPECT_TRUE(mirror.tcEnable && !mirror.dpEnable && mirror.dpValue == 2);
  mirror.setTcDp(true);
  EXPECT_TRUE(mirror.dpEnable && mirror.dpValue == 0);
}

TEST(SnifTables, AMirrorCommandOverwritesTheFtmhOrAppendsANewOne) {
  ChipBench bench(bothFamilies);
  const auto cmds = std::make_shared<MirrorActionCmds>();
  ActionCmdMirrorConfig config{bench.status,
                               {},
                               makeTable<MirrorSnifActionHwTable>(bench, cmds),
                               makeTable<MirrorSnifSysHeaderInfoHwTable>(bench, cmds),
                               {{SnifProfile(2)}}};
  // A reference into the config, so later changes reach the writer. The collection must be given
  // the command separately, under its profile.
  ActionCmdMirrorInfo& cmd = config.actionCmdMirrorInfo;
  cmd.mirrorProfile = SnifProfile(4);
  cmd.prob = 1;
  cmd.tcValue = 5;
  cmd.dpValue = 2;
  cmd.tcEnable = cmd.truncate = cmd.removeSystemHeaders = true;
  cmd.keepIncomingSystemHeaders = false;
  cmd.outlifValue = 100;
  // trafficClass is set here but trafficClassValid is not, so the class and its enable bits are
  // expected as 0. The postcard test below sets both.
  cmd.ftmhBaseInfo = {.tmActionType = 2, .mcidOrOutlif = 7, .trafficClass = 2};
  cmd.destinationId = {DestinationId::idTypeSnoopSysPort, 0x102};
  cmds->actionCmdIs(cmd.mirrorProfile, cmd);
  // The mask limits the write to Fap0, hence the null on Fap1. Header entry 68 is 64 for mirror
  // plus profile 4, and the enables 3 and 0x3FFFFF are all ones over 2 and 22 bits.
  config.writeHw(bench.writeRing(), Fapmask::of(0));
  // The entries were filled during the call.
  cmds->actionCmdDelAll();
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/IhbSnifActProfile: {"1,1,4": {samplingProbability: 0xFFFFFF}}
    sim/chip/Fap0/SnifActionTable:
      "1,1,4": {destination: 0x30102, tc: 5, tcOw: 1, dp: 2, dpOw: 0, crop: 1, removeSystemHeaders: 1, type: 0}
    sim/chip/Fap0/SnifSysHeaderInfoTable:
      "1,1,68": {sniffAppendMode: 0, keepIncomingSystemHeadrs: 1, tmActionType: 2, tmActionTypeEn: 3,
                 mcidOrMcrepidxOrOutlif: 7, mcidOrMcrepidxOrOutlifEn: 0x3FFFFF, trafficClass: 0, trafficClassEn: 0}
    sim/chip/Fap1/SnifActionTable: {"0,1,4": null}
  )");

  cmd.sniffAppendMode = true;
  // The collection was emptied above, so the command has to be filed again before the table can
  // find it.
  cmds->actionCmdIs(cmd.mirrorProfile, cmd);
  SnifSysHeaderInfoTable::WithStorage entry(BCM88690_B0);
  // Fills a local entry without ring or chip, which lets the raw bits of the new header be
  // checked.
  config.snifSysHeaderInfoTable->setSnifSysHeaderInfoFields(entry.image().data(), BCM88690_B0, 68,
                                                            {snifTypeMirror_, cmd.mirrorProfile}, 0);
  EXPECT_EQ(entry.sniffAppendMode(), 1);
  EXPECT_EQ(entry.keepIncomingSystemHeadrs(), 0);
  // When a header is appended the outlif comes from outlifValue, 100; the overwrite above took the
  // 7 from ftmhBaseInfo.
  EXPECT_EQ(entry.newSystemHeader().bits(380, 22), 100U);
  // Traffic class 5, and valid.
  EXPECT_EQ(entry.newSystemHeader().bits(431, 4), 0b1101U);
}

TEST(SnifTables, ASystemWithAFirstGenerationChipUsesItsFtmhLayoutAndWritesNothingToIt) {
  ChipBench bench("[{name: Fap0, chip: Jericho, ports: Ethernet1}, {name: Fap1, chip: BCM88800_A0, ports: Ethernet2}]");
  const auto cmds = std::make_shared<PostcardActionCmds>();
  ActionCmdPostcardInfo cmd;
  cmd.ftmhBaseInfo = {.tmActionType = 1, .trafficClass = 6, .trafficClassValid = true};
  cmd.sniffAppendMode = cmd.cropEnable = true;
  cmds->actionCmdIs(cmd);
  const auto headers = makeTable<PostcardSnifSysHeaderInfoHwTable>(bench, cmds);

  // Aimed at the first-generation chip alone, the write must not reach the ring at all, so its
  // version stays 0.
  writeEntry(bench, *headers, {0, 15}, Fapmask::of(0));
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 0U);
  writeEntry(bench, *headers, {0, 15});
  writeEntry(bench, *makeTable<PostcardSnifActionHwTable>(bench, cmds), {0, 15});
  // The entries land on Fap1 in the j fields, and tmActionTypeEn of the other layout stays 0. The
  // command asks for append mode and crop, yet both are expected as 0 here.
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap1/SnifSysHeaderInfoTable:
      "0,0,15": {sniffAppendMode: 0, jTmActionType: 1, jTmActionTypeEn: 3, jMcidOrOutlifEn: 0, jTrafficClass: 6,
                 jTrafficClassEn: 7, tmActionTypeEn: 0}
    sim/chip/Fap1/SnifActionTable: {"0,0,15": {crop: 0, tcOw: 1, dpOw: 1}}
  )");
}

TEST(SnifTables, SflowCropsOnlyOnTheChipsThatHaveTheFields) {
  ChipBench bench(bothFamilies);
  // One command goes to both chips. Fap0 gets the extension type and header offset, Fap1 the crop
  // size of 128.
  sflowConfig(bench, {Fapmask::allFaps(), SnifProfile(3)}, acceleratedSflowCmd()).writeAllHw(bench.writeRing());
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/IppdStatSampleCodeToCmd: {"0,0,7": {statSamplingCommand: 3}}
    sim/chip/Fap0/IhbSnifActProfile: {"0,2,3": {samplingProbability: 0xFFFFFF}}
    sim/chip/Fap0/SnifActionTable: {"0,2,3": {destination: 0x30101, crop: 1, type: 1}}
    sim/chip/Fap0/SnifSysHeaderInfoTable: {"0,0,35": {sniffAppendMode: 1, appExtType: 3, tshHdrOffset: 22}}
    sim/chip/Fap1/SnifSysHeaderInfoTable:
      "2,1,35": {sniffAppendMode: 1, cropPktEn: 1, cropPktSize: 128, allowPadToCropSize: 1}
  )");
}

TEST(SnifTables, SflowDoesNotCropWithoutTheToggleOrTheRevision) {
  // Each pair lacks one condition: the first has the chip without the toggle, the second the
  // toggle on another chip. The command asks for 128 both times and 0 is written.
  for (const auto& [chip, toggle] : {std::pair{"BCM88860_A0", "false"}, {"BCM88870_A0", "true"}}) {
    ChipBench bench(Qel::format("[{{name: Fap0, chip: {}, ports: Ethernet1}}]", chip),
                    Qel::format("sim/process: {{toggle: {{Jericho3FppSflowAccel: {}}}}}", toggle));
    sflowConfig(bench, {Fapmask::allFaps(), SnifProfile(3)}, acceleratedSflowCmd()).writeAllHw(bench.writeRing());
    bench.settle();
    bench.expect(R"(sim/chip/Fap0/SnifSysHeaderInfoTable: {"0,0,35": {sniffAppendMode: 1, cropPktSize: 0}})");
  }
}

TEST(SnifTables, SflowFindsItsCommandByMaskAndProfile) {
  ChipBench bench(oneFap);
  ActionCmdSflowInfo cmd = acceleratedSflowCmd();
  cmd.cropEnable = false;
  cmd.removeSystemHeaders = true;
  // The key matches the mask in the command, so the lookup succeeds and the real destination is
  // written. removeSystemHeaders is set but expected as 0.
  sflowConfig(bench, {Fapmask::allFaps(), SnifProfile(3)}, cmd).writeAllHw(bench.writeRing());
  cmd.statisticsCmd = 4;
  // The command still carries allFaps(), so filing it under Fapmask::of(0) makes the lookup miss,
  // although FAP 0 is the sole chip. Entry 4 is written all the same, with default contents such
  // as destination 0x1FFFFF.
  sflowConfig(bench, {Fapmask::of(0), SnifProfile(4)}, cmd).writeAllHw(bench.writeRing());
  cmd.statisticsCmd = 5;
  // Touches neither the action entry of profile 5 nor the code table, which therefore keeps
  // command 4 from the call before.
  sflowConfig(bench, {Fapmask::allFaps(), SnifProfile(5)}, cmd).writeOnlyProbability(bench.writeRing());

  cmd.statisticsCmd = 32;
  const ActionCmdSflowConfig outOfRange = sflowConfig(bench, {}, cmd);
  EXPECT_THROW(outOfRange.writeAllHw(bench.writeRing()), Qel::RangeException);
  EXPECT_THROW(outOfRange.writeOnlyProbability(bench.writeRing()), Qel::RangeException);
  // One step for each call that succeeded. The two that threw queued nothing, not even a part.
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 3U);

  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/SnifActionTable:
      "0,2,3": {destination: 0x30101, crop: 0, type: 0, removeSystemHeaders: 0}
      "0,2,4": {destination: 0x1FFFFF, tcOw: 1, dpOw: 1}
      "0,2,5": null
    sim/chip/Fap0/SnifSysHeaderInfoTable: {"0,0,36": {sniffAppendMode: 0, tmActionTypeEn: 3}}
    sim/chip/Fap0/IhbSnifActProfile: {"0,2,5": {samplingProbability: 0xFFFFFF}}
    sim/chip/Fap0/IppdStatSampleCodeToCmd: {"0,0,7": {statSamplingCommand: 4}}
  )");
}

TEST(SnifTables, ClbAndMirrorOnDropWriteTheirOwnProfilesEntriesOnTheCallersFaps) {
  ChipBench bench(bothFamilies);
  const auto clb = std::make_shared<ClbActionCmds>();
  ActionCmdClbInfo cmd;
  cmd.prob = 1;
  cmd.cudType = true;
  // Names both FAPs, while writeHw() is called for FAP 0. The expectations tell the masks apart:
  // profile 21 has its probability and sample code on Fap1 too, but its action and header entries
  // on Fap0 alone.
  cmd.cmdMaskClbConfig = Fapmask::allFaps();
  clb->actionCmdIs(cmd);
  ActionCmdClbConfig{bench.status, cmd, makeTable<ClbSnifActionHwTable>(bench, clb),
                     makeTable<ClbSnifSysHeaderInfoHwTable>(bench, clb)}
      .writeHw(bench.writeRing(), Fapmask::of(0));
  // Stays empty, and the config's info is a default one, yet header entry 52, which is 32 plus
  // profile 20, is still written. Profile 20 gets no action or probability entry.
  const auto drops = std::make_shared<MirrorOnDropActionCmds>();
  const ActionCmdMirrorOnDropConfig dropConfig{
      bench.status, {}, makeTable<MirrorOnDropSnifSysHeaderInfoHwTable>(bench, drops)};
  dropConfig.writeHw(bench.writeRing(), Fapmask::of(1));
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/SnifActionTable: {"0,2,21": {crop: 0, type: 1}}
    sim/chip/Fap0/SnifSysHeaderInfoTable: {"0,0,52": null, "0,0,53": {sniffAppendMode: 1}}
    sim/chip/Fap1/IhbSnifActProfile: {"0,2,20": null, "0,2,21": {samplingProbability: 0xFFFFFF}}
    sim/chip/Fap1/IppdStatSampleCodeToCmd: {"0,0,21": {statSamplingCommand: 21}}
    sim/chip/Fap1/SnifActionTable: {"0,2,20": null, "0,2,21": null}
    sim/chip/Fap1/SnifSysHeaderInfoTable: {"0,0,52": {sniffAppendMode: 1, tshHdrOffset: 19}, "0,0,53": null}
  )");

  // The table inside dropConfig shares this collection, so the change reaches it after
  // construction.
  drops->snifTypeIs(snifTypeMirror_);
  EXPECT_DEATH(dropConfig.writeHw(bench.writeRing(), Fapmask::of(1)), "only valid for snif type sample");
}

TEST(TrapTables, TheMirrorTrapLeadsToTheSessionsGroup) {
  ChipBench bench(bothFamilies);
  const auto table = makeTable<DuveMivoTrapTable>(bench);
  table->mirrorSessionIdIs(3);
  // No group is set yet, so Fap0 gets an entry without destination overwrite or session number.
  // Contents are fixed when the batch is filled, so the id set next affects just the later writes:
  // 0x40064 is 0x40000 plus 100.
  writeEntry(bench, *table, {256}, Fapmask::of(0));
  table->mirrorMcastIdIs(100);
  writeEntry(bench, *table, {256}, Fapmask::of(1));
  // Gives the write to 266 something to clear; on a slot that was already absent, the null would
  // prove nothing.
  bench.patch(R"(sim/chip/Fap0/FwdActProfileTable: {"1,0,266": {fwdDestinationValid: 1}})");
  writeEntry(bench, *table, {266});
  bench.settle();
  bench.expect(R"(
    sim/chip/Fap0/FwdActProfileTable:
      "1,0,256": {fwdDestinationValid: 1, destinationOverwrite: 0, forwardingLayerAdditionalInfovalue: 0,
                  trafficClassOverwrite: 0}
      "1,0,266": null
    sim/chip/Fap1/FwdActProfileTable:
      "3,0,256": {fwdDestinationValid: 1, destinationOverwrite: 1, destinationValue: 0x40064,
                  forwardingLayerAdditionalInfoOverwrite: 1, forwardingLayerAdditionalInfovalue: 3,
                  trafficClassOverwrite: 1, dropPrecedenceOverwrite: 1}
  )");

  // A group id that is too large throws while the batch is filled, whereas a trap index this table
  // does not serve ends the process.
  table->mirrorMcastIdIs(0x200001);
  EXPECT_THROW(writeEntry(bench, *table, {256}), Qel::RangeException);
  EXPECT_DEATH(writeEntry(bench, *table, {258}), "invalid trap index 258");
}

TEST(TrapTables, TheSflowTrapFollowsTheProfileOfTheMasksFirstFap) {
  ChipBench bench(bothFamilies);
  const auto table = makeTable<SflowAccelTrapTable>(bench);
  const auto writeAll = [&](SflowTrapProfile profile) {
    // The profile is set for FAP 0 alone, but the write covers all FAPs. FAP 0 is first in that
    // mask, so Fap1 gets the same group.
    table->sflowTrapProfileIs(FapId(0), profile);
    writeEntry(bench, *table, {258});
    bench.settle();
  };

  // 0x400C8 is 0x40000 plus 200. For IPv4 the layer index is 2 on Fap0, and 3 with a parsing index
  // overwrite on Fap1.
  writeAll({MulticastId(200), IPv4});
  bench.expect(R"(
    sim/chip/Fap0/FwdActProfileTable:
      "0,0,258": {fwdDestinationValid: 1, destinationOverwrite: 1, destinationValue: 0x400C8, fwdLayerIndexValue: 2,
                  fwdLayerIndexOverwrite: 1, egressParsingIndexOverwrite: 0}
    sim/chip/Fap1/FwdActProfileTable:
      "0,0,258": {destinationValue: 0x400C8, fwdLayerIndexValue: 3, egressParsingIndexValue: 3,
                  egressParsingIndexOverwrite: 1}
  )");
  writeAll({MulticastId(200), IPv6});
  bench.expect(R"(sim/chip/Fap0/FwdActProfileTable: {"0,0,258": {fwdLayerIndexValue: 3}})");
  // A default MulticastId stands for no group and removes the entry.
  writeAll({MulticastId(), IPv6});
  bench.expect(R"(sim/chip/Fap1/FwdActProfileTable: {"0,0,258": null})");
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
