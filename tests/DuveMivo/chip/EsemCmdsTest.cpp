/*
 * Drives the ESEM write and clear commands through a simulated bench of four chips and compares
 * the tables the simulator ends up with. The fixture turns each entry into a command with one
 * shared descriptor, enqueues it by itself and lets the bench settle, so an expectation right
 * after a call sees its effect. Deletes and clears are checked by rows that go away, so each test
 * inserts its entries first.
 */
#include "DuveMivo/chip/EsemCmds.h"
#include "platform/entities/DuveStatus.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// The ESEM entries that give a packet its interface number, on both generations, and the clear of their tables.

namespace Hardware::Duve::Mivo {
namespace {

const Qel::TraceHandle testTrace("EsemCmdsTest");

// The trace assertions depend on these strings. The fill name opens the message, and the labels
// name the key and result fields in order, which gives "port: 0x10 lif: 0x20 interface: 0x64".
const EsemCmdDescriptor everyGeneration{.trace = &testTrace,
                                        .fillName = "Test::fill",
                                        .faps = fapMaskTypesListJericho2Jericho3,
                                        .keyLabels = {"port", "lif"},
                                        .resultLabels = {"interface", nullptr}};

class EsemCmds : public testing::Test {
 protected:
  void write(const Pelto::Ptr<ZoreRavurIdorav>& cmd) {
    enqueueAlone(bench.writeRing(), cmd);
    bench.settle();
  }
  // The mask passed on covers all FAPs, so picking the layout for each chip, or leaving a chip
  // out, is up to the factory and not to the test.
  void src(const EsemSrcEntry& entry, MivoEmDbsCmdCode command = emDbsInsert) {
    write(esemSrcWriteCmdFactory(all, bench.status, everyGeneration, entry, command));
  }
  void dest(const EsemDestEntry& entry, MivoEmDbsCmdCode command = emDbsInsert) {
    write(esemDestWriteCmdFactory(all, bench.status, everyGeneration, entry, command));
  }

  const SchanAccel::Fapmask all = SchanAccel::Fapmask::allFaps();
  // BCM88890_A0 has neither layout.
  ChipBench bench{
      R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-8}, {name: Q2, chip: BCM88850_A0, ports: Ethernet9},
                      {name: J3, chip: BCM88860_A0, ports: Ethernet11}, {name: J3Ai, chip: BCM88890_A0, ports: Ethernet12}])"};
};

TEST_F(EsemCmds, AnInsertCarriesKeyAndResultAndADeleteTheKeyAlone) {
  const TraceCapture trace("EsemCmdsTest/8");
  // On J2 and Q2 the result lands in two named fields. J3 shows it as one raw value with the
  // interface in the low 32 bits and the format above them: (2 << 32) + 100 is 0x200000064.
  src({.systemPort = 0x10, .globInLif = 0x20, .result = {.interface = 100, .format = 2}});
  // Key 0x200010: the system port in bits 0 to 15, the in-LIF above it.
  bench.expect(R"(
    sim/chip/J2/EsemSnmpSrcDb:
      "0,37,2097168": {command: 0x120, systemPort: 16, globInLif: 32, sflowInputInterface: 100, sflowInputFormat: 2}
    sim/chip/Q2/EsemSnmpSrcDb:
      "0,37,2097168": {command: 0x120, systemPort: 16, globInLif: 32, sflowInputInterface: 100, sflowInputFormat: 2}
    sim/chip/J3/EsemSnmpSrcDb:
      "0,37,2097168": {command: 0x120, systemPortAggregate: 16, globInLif: 32, rawData: 0x200000064}
  )");
  EXPECT_TRUE(bench.read("sim/chip/J3Ai/EsemSnmpSrcDb").members.empty());
  // One message for each chip that has the layout; a null label leaves the format out.
  EXPECT_EQ(trace.count("Test::fill chipType: BCM88690_B0 coreId: 0 fapmask: 0,1,2,"), 1U);
  EXPECT_EQ(trace.count(" command: 0x120 port: 0x10 lif: 0x20 interface: 0x64"), 3U);

  src({.systemPort = 0x10, .globInLif = 0x20}, emDbsDelete);
  bench.expect(R"(
    sim/chip/J2/EsemSnmpSrcDb: {"0,37,2097168": null}
    sim/chip/J3/EsemSnmpSrcDb: {"0,37,2097168": null}
  )");
  EXPECT_EQ(bench.ringSm->cmdRingSm()->unexpectedErrors(), 0U);
}

TEST_F(EsemCmds, TheDestinationTableKeysOnTheDestination) {
  // One destination gives two keys. The Jericho2 layout keeps 0x1A0009 whole, 1703945 in decimal,
  // while J3 keeps only the low part, 9. The raw result on J3 is (1 << 32) + 5.
  dest({.destination = 0x1A0009, .result = {.interface = 5, .format = 1}});
  bench.expect(R"(
    sim/chip/J2/EsemSnmpDestDb:
      "0,37,1703945": {command: 0x120, destination: 0x1A0009, sflowOutputInterface: 5, sflowOutputFormat: 1}
    sim/chip/J3/EsemSnmpDestDb: {"0,37,9": {command: 0x120, destination: 9, rawData: 0x100000005}}
  )");
  // The delete gets the full destination again and must shorten it on J3 just as the insert did,
  // or the row under key 9 would stay.
  dest({.destination = 0x1A0009}, emDbsDelete);
  bench.expect(R"(
    sim/chip/J2/EsemSnmpDestDb: {"0,37,1703945": null}
    sim/chip/J3/EsemSnmpDestDb: {"0,37,9": null}
  )");
}

TEST_F(EsemCmds, AClearTakesBothLayoutsFromTheFamiliesNamedAndLeavesTheRest) {
  src({.systemPort = 1, .result = {.interface = 7}});
  dest({.destination = 2, .result = {.interface = 8}});
  const auto table = exemTableMirrorOnCongestionFactory("exem", bench.status, 1);
  ExemEntry congestion{.key = {}, .payload = ExemPayloadMirrorActionProfile(3)};
  congestion.key.fapmaskIs(all);
  // This entry sits in another table of the same chips. Its survival on J2 shows that the clear
  // does not empty more than the ESEM tables.
  write(exemWriteCmdFactory(all, bench.status, congestion, emCmdAdd));

  // The three writes above have already moved the version, so the batches of the clear are counted
  // as a difference.
  const U64 before = bench.writeRing()->enqueueVersion();
  clearEsemTables(bench.writeRing(), bench.status, std::make_shared<MdbStatus>(), {fapTypeJericho2});
  bench.settle();
  // Two revisions of the family, two batches each.
  EXPECT_EQ(bench.writeRing()->enqueueVersion() - before, 4U);
  bench.expect(R"(
    sim/chip/J2/EsemSnmpSrcDb: {"0,37,1": null}
    sim/chip/J2/EsemSnmpDestDb: {"0,37,2": null}
    sim/chip/Q2/EsemSnmpSrcDb: {"0,37,1": null}
    sim/chip/J3/EsemSnmpSrcDb: {"0,37,1": {systemPortAggregate: 1}}
    sim/chip/J3/EsemSnmpDestDb: {"0,37,2": {destination: 2}}
    sim/chip/J2/ExemEntry: {"0,12,1": {payload: 0xc2}}
  )");

  // The layouts' application ids differ on the Jericho3 chip; BCM88890_A0 has nothing to clear.
  const TraceCapture skipped("MivoEsemCmds/3");
  clearEsemTables(bench.writeRing(), bench.status, std::make_shared<MdbStatus>(), {fapTypeJericho3});
  bench.settle();
  bench.expect(R"(
    sim/chip/J3/EsemSnmpSrcDb: {"0,37,1": null}
    sim/chip/J3/EsemSnmpDestDb: {"0,37,2": null}
  )");
  EXPECT_EQ(skipped.count("No ESEM tables to clear on chipType BCM88890_A0"), 1U);
  EXPECT_EQ(bench.ringSm->cmdRingSm()->unexpectedErrors(), 0U);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
