/*
 * Runs the MvGre writer against a bench of simulated chips and checks both how many batches it
 * enqueues and what the chip tables then hold. The fixture owns the entries and the MivoStatus
 * record, so a test can drop one writer and make another over the same state, as a restart would.
 * Changes to the entries reach the chips only once the bench has settled, so a test settles before
 * it reads a table or starts a count.
 */
#include "DuveMivo/chip/EsemCmds.h"
#include "DuveMivo/tap/tunnel/TapAggMvGreEsemMgrSm.h"
#include "platform/entities/DuveStatus.h"
#include "platform/entities/DuveTm.h"
#include "platform/entities/MivoStatus.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// What the MvGre writer enqueues: one batch for each entry that changes, and for a port-map change two batches for each
// Jericho2 revision, then one for each entry.

namespace Hardware::Duve::Mivo {
namespace {

const Qel::TraceHandle testTrace("MvGreEsemWriterTest");

class MvGreEsemWriter : public testing::Test {
 protected:
  // Each writer shares the fixture's entries, ring and record, but gets a new TmMapping and
  // MdbStatus of its own.
  Pelto::Ptr<TapAggMvGreEsemMgrSm> makeWriter() {
    return std::make_shared<TapAggMvGreEsemMgrSm>(TapAggMvGreEsemMgrSm::Inputs{
        .mvGreEsemEntries = entries,
        .tmMapping = std::make_shared<DuveTm::TmMapping>(),
        .duveStatus = bench.status,
        .mdbStatus = std::make_shared<MdbStatus>(),
        .writeCmdRingConfig = bench.writeRing(),
        .writeCmdRingStatus = bench.writeRingStatus(),
        .mivoStatus = mivoStatus,
    });
  }

  /// The batches that `action` enqueues.
  template <class Action>
  U64 batches(const Action& action) {
    // The count is the rise of the ring's enqueue version. Settling before the second reading
    // includes batches that are enqueued only as a reaction to the action.
    const U64 before = bench.writeRing()->enqueueVersion();
    action();
    bench.settle();
    return bench.writeRing()->enqueueVersion() - before;
  }

  // Adding the same switch and port again replaces the VLAN. A VLAN above 4095 throws before the
  // entry is touched.
  void add(U16 switchId, U16 portId, U16 vlan) {
    entries->mvGreEsemIs(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(switchId, portId),
                         MvGreEsemValue::esemValueFromVlanId(Bridging::VlanIdOrNone(vlan)));
  }

  // Two revisions of the Jericho2 family, and a Jericho3 FAP that is never cleared.
  ChipBench bench{
      R"([{name: J2, chip: BCM88690_B0, ports: Ethernet1-8}, {name: J2c, chip: BCM88800_A0, ports: Ethernet9},
                      {name: J2d, chip: BCM88690_B0, ports: Ethernet10}, {name: J3, chip: BCM88860_A0, ports: Ethernet11}])"};
  const Pelto::Ptr<MvGreEsemEntries> entries = mvGreEsemEntriesFactory();
  const Pelto::Ptr<MivoStatus> mivoStatus = bench.entity<MivoStatus>(mivoStatusPath);
};

TEST_F(MvGreEsemWriter, APortMapChangeClearsEachRevisionTwiceThenWritesEachEntry) {
  Pelto::Ptr<TapAggMvGreEsemMgrSm> writer;
  // The writer is made inside the action, so that whatever its constructor enqueues is counted
  // too.
  EXPECT_EQ(batches([&] { writer = makeWriter(); }), 0U) << "no entry, no clear";
  EXPECT_EQ(batches([&] { writer->handlePortMapVersion(); }), 0U);

  for (const U16 port : {1, 2, 3}) {
    add(1, port, 100 + port);
  }
  // Without this, work left over from the three adds could fall into the next count.
  bench.settle();
  // J2 and J2d share BCM88690_B0 and J2c is BCM88800_A0, which makes two revisions for three FAPs.
  // The port-map change below therefore costs 2 * 2 + 3 = 7 batches.
  constexpr U64 revisions = 2;
  constexpr U64 mappings = 3;
  EXPECT_EQ(batches([&] { writer->handlePortMapVersion(); }), 2 * revisions + mappings);
  EXPECT_EQ(batches([&] {
              // The old writer goes first: a plain assignment would build the new one while the
              // old one still reacted to the same entries.
              writer.reset();
              writer = makeWriter();
            }),
            2 * revisions + mappings)
      << "a new writer";
  // A rewrite clears nothing, so it costs just the three entry batches.
  EXPECT_EQ(batches([&] { writer->rewriteEntries(); }), mappings);
  // The last number of a chip key is the port id times 65536 plus the switch id: port 3 of switch
  // 1 gives 3 * 65536 + 1 = 196609, and its VLAN 103 is the result.
  bench.expect(R"(
    sim/chip/J2/EsemSnmpSrcDb: {"0,37,65537": {sflowInputInterface: 101}, "0,37,196609": {sflowInputInterface: 103}}
    sim/chip/J2c/EsemSnmpSrcDb: {"0,37,131073": {sflowInputInterface: 102}}
    sim/chip/J3/EsemSnmpSrcDb: null
  )");
}

// The record outlives the writer, as the agent's status outlives the agent, whose queued deletes a restart drops.
TEST_F(MvGreEsemWriter, MadeWithNoEntryItClearsOnlyWhatAnEarlierRunMayHaveLeft) {
  constexpr U64 revisions = 2;
  // Set by hand, this stands for entries that an earlier run wrote, so the writer clears although
  // it has no entry: two batches for each of two revisions, 4 in all.
  mivoStatus->mvGreEsemWrittenIs(true);
  Pelto::Ptr<TapAggMvGreEsemMgrSm> writer;
  EXPECT_EQ(batches([&] { writer = makeWriter(); }), 2 * revisions);
  EXPECT_TRUE(writer->flushed());
  EXPECT_FALSE(mivoStatus->mvGreEsemWritten()) << "the clear is carried out";
  // The first clear has reset the record, so the next writer finds nothing to clear and reports no
  // flush.
  EXPECT_EQ(batches([&] {
              writer.reset();
              writer = makeWriter();
            }),
            0U);
  EXPECT_FALSE(writer->flushed());

  add(1, 1, 101);
  add(1, 2, 102);
  // The record is set as soon as an entry is added, before the bench settles, so a run that stops
  // in between still leaves it set.
  EXPECT_TRUE(mivoStatus->mvGreEsemWritten());
  entries->mvGreEsemDel(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(1, 1));
  bench.settle();
  EXPECT_TRUE(mivoStatus->mvGreEsemWritten()) << "an entry is left";
  entries->mvGreEsemDel(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(1, 2));
  EXPECT_TRUE(mivoStatus->mvGreEsemWritten()) << "its delete is not carried out yet";
  bench.settle();
  EXPECT_FALSE(mivoStatus->mvGreEsemWritten());
  bench.expect(R"(sim/chip/J2/EsemSnmpSrcDb: null)");
}

TEST_F(MvGreEsemWriter, EachChangeOfAnEntryIsOneBatch) {
  const auto writer = makeWriter();
  const MvGreEsemKey policy = MvGreEsemKey::esemKeyForPolicyIdMap(9);
  EXPECT_EQ(batches([&] { entries->mvGreEsemIs(policy, {5}); }), 1U);
  EXPECT_EQ(batches([&] { entries->mvGreEsemIs(policy, {6}); }), 1U);
  // Setting the value that the entry already has enqueues nothing.
  EXPECT_EQ(batches([&] { entries->mvGreEsemIs(policy, {6}); }), 0U);
  // A policy key goes to EsemSnmpDestDb, while the keys for a switch and port go to EsemSnmpSrcDb.
  bench.expect(R"(sim/chip/J2/EsemSnmpDestDb: {"0,37,9": {destination: 9, sflowOutputInterface: 6}})");
  EXPECT_EQ(batches([&] { entries->mvGreEsemDel(policy); }), 1U);
  bench.expect(R"(sim/chip/J2/EsemSnmpDestDb: null)");

  // Another writer of the table, with a key equal to MvGre's, writes the same chip entry: the last write holds.
  add(9, 0, 1);
  const EsemCmdDescriptor other{.trace = &testTrace, .fillName = "other", .faps = fapMaskTypesListJericho2Jericho3};
  // Switch 9 with port 0 gives chip key 9, and so does system port 9 with globInLif 0, so this
  // batch overwrites the entry just added.
  enqueueAlone(bench.writeRing(),
               esemSrcWriteCmdFactory(SchanAccel::Fapmask::allFaps(), bench.status, other,
                                      {.systemPort = 9, .globInLif = 0, .result = {.interface = 77}}, emDbsInsert));
  bench.settle();
  bench.expect(R"(sim/chip/J2/EsemSnmpSrcDb: {"0,37,9": {systemPort: 9, sflowInputInterface: 77}})");
  // The entries have not changed, so setting them again would enqueue nothing; only the rewrite
  // puts VLAN 1 back over 77.
  writer->rewriteEntries();
  bench.settle();
  bench.expect(R"(sim/chip/J2/EsemSnmpSrcDb: {"0,37,9": {systemPort: 9, sflowInputInterface: 1}})");
}

TEST_F(MvGreEsemWriter, AWriterThatIsGoneWritesNothing) {
  // The pointer returned is the only one the test holds, so the reset drops the writer while the
  // entries live on and still take the add.
  makeWriter().reset();
  EXPECT_EQ(batches([&] { add(1, 1, 1); }), 0U);
}

TEST(MvGreEsemKeys, TheTypeRidesAboveTheIdAndOnlyTheIdReachesTheChip) {
  const MvGreEsemKey port = MvGreEsemKey::esemKeyForSwitchIdPortIdMap(0x1234, 7);
  const MvGreEsemKey policy = MvGreEsemKey::esemKeyForPolicyIdMap(0x1234);
  // The type sits above the 16 bits of the id: 3 for a switch and port, 4 for a policy, so the
  // same id 0x1234 gives 0x31234 and 0x41234.
  EXPECT_EQ(port.switchIdOrPolicyIdValue, 0x31234U);
  EXPECT_EQ(policy.switchIdOrPolicyIdValue, 0x41234U);
  // An accessor that does not belong to the key's type answers 0.
  EXPECT_EQ(std::tuple(port.switchId(), port.portId(), port.policyId()), std::tuple(0x1234, 7, 0));
  EXPECT_EQ(std::tuple(policy.switchId(), policy.portId(), policy.policyId()), std::tuple(0, 0, 0x1234));
  // The type decides the order first: even the largest switch key, 0x3FFFF, sorts below policy 0
  // at 0x40000.
  EXPECT_LT(MvGreEsemKey::esemKeyForSwitchIdPortIdMap(0xFFFF, 0xFFFF), MvGreEsemKey::esemKeyForPolicyIdMap(0));
  // Switch 0 with port 0 is a real key, because its type bits set it apart from a default one.
  EXPECT_NE(MvGreEsemKey(), MvGreEsemKey::esemKeyForSwitchIdPortIdMap(0, 0));
  EXPECT_EQ(MvGreEsemValue::esemValueFromVlanId(Bridging::VlanIdOrNone(4095)).vlanId(), 4095);
  EXPECT_THROW(Bridging::VlanIdOrNone(4096), Qel::RangeException);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
