#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/chip/MivoTcamDbManagerSm.h"
#include "DuveMivo/chip/MivoTcamWriter.h"
#include "platform/duve/StatusQueries.h"
#include "platform/duve/TcamDbStatusInterface.h"
#include "platform/duve/tcam/VazaVivoInterface.h"
#include "platform/duve/tcam/ZavaRurera.h"
#include "sim/Chips.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using namespace VazaVivo;
using RuviVO::Entries;
using enum RuviVO::VazaVivoStatus;

/// Databases of the test's own, which no feature of the agent uses: the simulated profile has the agent's besides.
constexpr auto narrowDb = static_cast<Database>(98);
constexpr auto absentDb = static_cast<Database>(100);
constexpr auto wideDb = static_cast<Database>(200);

/// The agent on two FAPs whose profile has two more databases. The test is the feature, on core 1 of Fap1.
class TcamTest : public testing::Test {
 protected:
  TcamTest() {
    sw.start(R"(
      hardware/duve/tcam/pmfInfo/tcamDbStatusDirBySlice:
        tcamDbStatusDir:
          Linecard1:
            dbInfo:
              98:
                qualifier: {261: {keyOffset: 8, numberOfCopyBits: 8}}
                action: {1: {offset: 0, width: 21}, 25: {offset: 22, width: 22}}
              200:
                keySize: 3
                qualifier: {261: {keyOffset: 168, numberOfCopyBits: 8}}
                action: {1: {offset: 50, width: 21}, 25: {offset: 100, width: 22}})");
  }

  DuveMivoAgentSm& agent() { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }
  MivoTcamDbManagerSm& manager() { return *agent().tcamDbManagerSm(); }
  DbData& dbData() { return *agent().dbData(); }
  TcamWriter& writer() { return *agent().tcamWriter(); }
  const RuviVO::Reply& reply(U32 id) { return *dbData().entryReply()->reply(id); }

  U32 file(Database dbType, U32 nofEntries) {
    const Pelto::Owner::Scope asAgent(&AgentBase::Process::current());
    manager().createDbSm(dbType);
    const U32 id = dbData().entryRequest()->createId();
    dbData().entryRequest()->requestIs({.id = id, .dbType = dbType, .tcamId = tcam, .nofEntries = nofEntries});
    return id;
  }
  U32 request(Database dbType, U32 nofEntries) {
    const U32 id = file(dbType, nofEntries);
    sw.loop().settle();
    return id;
  }
  void withdraw(U32 id) { dbData().entryRequest()->requestDel(id); }

  /// An entry that matches `port` and sends to `destination` with outlif 0x3ABCDE.
  void writeShadow(Database dbType, U16 bank, U32 offset, U8 port, U32 destination, bool valid = true) {
    ZavaRurera::TcamHwEntry key(TcamDbStatusInterface::tcamDbStatusInterface()->getDbInfo(dbType, FapId(1)));
    const U32 portByte = key.dbInfo()->qualifier(qualifierInPort)->keyOffset() / 8;
    key.key()[portByte] = port;
    key.mask()[portByte] = 0x7F;
    key.validIs(valid);
    key.encode();
    ZavaRurera::TcamHwAction action(dbType);
    action.fieldIs(actionDestination, destination);
    action.fieldIs(actionOutlif, 0x3ABCDE);
    action.fieldIs(actionMvGrePortId, 0);
    writer().updateHwShadowTcam(key, bank, tcam, dbType, offset);
    writer().updateHwShadowTcamAction(action, bank, tcam, dbType, offset, valid);
  }
  void writeChip(Database dbType, const RuviVO::EntryBlock& block) {
    writer().updateHwTcamEntryBlock(block, tcam, dbType);
    writer().updateHwTcamActionEntryBlock(block, tcam, dbType, true, false);
    sw.loop().settle();
  }
  /// Requests one entry and makes it valid in the chip.
  U32 install(Database dbType) {
    const U32 id = request(dbType, 1);
    const RuviVO::EntryBlock block = reply(id).entries().at(0);
    writeShadow(dbType, block.bank, block.offset, 1, 1);
    writeChip(dbType, block);
    return id;
  }
  void expectEntries(const std::string& entries) { sw.expect("{sim/tcam/Fap1: {entry: " + entries + "}}"); }

  TestSwitch sw{
      "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-2},"
      " {name: Fap1, chip: BCM88690_B0, ports: Ethernet3-4}]"};
  const SystemTcamId tcam = getSystemTcamId(FapId(1), LocalCoreId(1));
};

TEST_F(TcamTest, EachDatabaseGetsBanksOfItsOwnFromALaterTask) {
  EXPECT_EQ(file(narrowDb, 3), 1U);
  EXPECT_TRUE(dbData().entryReply()->reply.empty());
  sw.loop().settle();
  EXPECT_EQ(reply(1).status(), allocated);
  EXPECT_EQ(reply(1).entries(), (Entries{{0, 0, 3}}));
  EXPECT_EQ(reply(request(wideDb, 2)).entries(), (Entries{{2, 0, 2}}));
  EXPECT_EQ(reply(request(dbTapPort, 2)).entries(), (Entries{{1, 0, 2048}}));

  const U32 large = request(narrowDb, 2050);
  EXPECT_EQ(reply(large).entries(), (Entries{{0, 3, 2045}, {4, 0, 5}}));
  withdraw(large);
  EXPECT_FALSE(dbData().entryReply()->replyHas(large));
  sw.loop().settle();
  sw.expect("{hardware/duve/tcam/grantStatus: {grant: {'7,98': {bank: [0]}}}}");
  EXPECT_EQ(reply(1).entries(), (Entries{{0, 0, 3}}));
}

TEST_F(TcamTest, ARequestStandsUntilItCanBeServed) {
  struct Case {
    const char* obstacle;
    const char* relief;
    RuviVO::VazaVivoStatus status;
  };
  const Case cases[] = {
      {"{sim/tcamService: {hold: true}}", "{sim/tcamService: {hold: false}}", pending},
      {"{sim/tcamService: {fail: true}}", "{sim/tcamService: {fail: false}}", full},
      {"{sim/tcamService: {capacity: 1}}", "{sim/tcamService: {capacity: 2}}", full},
      {"{hardware/duve/tcam/pmfInfo/tcamDbStatusDirBySlice: {tcamDbStatusDir: {Linecard1: {dbInfo: {200: null}}}}}",
       "{hardware/duve/tcam/pmfInfo/tcamDbStatusDirBySlice: {tcamDbStatusDir: {Linecard1: {dbInfo: {200: {}}}}}}",
       notInProfile},
  };
  for (const auto& [obstacle, relief, status] : cases) {
    SCOPED_TRACE(obstacle);
    sw.patch(obstacle);
    const U32 id = request(wideDb, 1);
    EXPECT_EQ(reply(id).status(), status);
    EXPECT_TRUE(reply(id).entries().empty());
    sw.patch(relief);
    EXPECT_EQ(reply(id).status(), allocated);
    withdraw(id);
  }

  sw.patch("{sim/tcamService: {capacity: 1}}");
  const U32 holder = request(dbTapPort, 2);
  const U32 waiter = request(narrowDb, 1);
  EXPECT_EQ(reply(waiter).status(), full);
  withdraw(holder);
  sw.loop().settle();
  EXPECT_EQ(reply(waiter).entries(), (Entries{{0, 0, 1}}));
}

TEST_F(TcamTest, ABlockReachesTheChipOnlyWhenItIsSent) {
  for (const Database dbType : {narrowDb, wideDb}) {
    SCOPED_TRACE(enumName(dbType));
    const U32 id = request(dbType, 4);
    writeShadow(dbType, 0, 0, 4, 4);
    writeShadow(dbType, 0, 1, 0x85, 0x1FFFFE);
    writeShadow(dbType, 0, 2, 6, 0x200000);
    writeShadow(dbType, 0, 3, 7, 7);
    sw.loop().settle();
    expectEntries("[]");

    // The second destination does not fit, and neither database has action 200.
    writeChip(dbType, {0, 1, 2});
    expectEntries(Qel::format(R"([
        {{database: {}, bank: 0, offset: 1, core: 1, qualifier: {{261: 5}}, mask: {{261: 0x7f}},
          action: {{1: 0x1ffffe, 25: 0x3abcde, 200: null}}}},
        {{offset: 2, qualifier: {{261: 6}}, action: {{1: null, 25: 0x3abcde}}}}])",
                              U32{dbType}));
    sw.expect("{sim/tcam/Fap0: {entry: []}}");

    writeShadow(dbType, 0, 1, 5, 5, false);
    writer().updateHwTcamActionEntryBlock({0, 1, 1}, tcam, dbType, true, false);
    sw.loop().settle();
    expectEntries("[{offset: 1, action: null}, {offset: 2}]");
    writeChip(dbType, {0, 1, 1});
    expectEntries("[{offset: 2}]");
    withdraw(id);
    sw.loop().settle();
  }
}

TEST_F(TcamTest, OnlyTheLastActionBankWrittenCarriesValid) {
  const auto ring = std::make_shared<SchanAccel::CmdRingConfig>();
  TcamWriter offline(agent().scsd(), agent().dbData(), agent().sharedHwShadow(), ring);
  const std::tuple<Database, bool, const char*> cases[] = {
      {narrowDb, false, "4 5v "},
      {narrowDb, true, "5L 4vL "},
      {wideDb, false, "4 5 6 7v "},
      {wideDb, true, "7L 6L 5L 4vL "},
  };
  for (const auto& [dbType, lastBlock, expected] : cases) {
    offline.updateHwTcamActionEntryBlock({2, 8, 100}, tcam, dbType, true, lastBlock);
    ASSERT_EQ(ring->cmdBatch().size(), 1U);
    const auto batch = ring->cmdBatchDeq();
    std::string found;
    for (const auto& cmd : batch->cmd()) {
      const auto& sent = dynamic_cast<ZavaRurera::TcamBulkWriteCmd&>(*cmd).transfer();
      found += Qel::format("{}{}{} ", sent.first.bank, sent.valid ? "v" : "", sent.lastBlock ? "L" : "");
    }
    EXPECT_EQ(found, expected);
  }

  const TraceCapture traces("MivoTcamWriter/1");
  offline.updateHwTcamEntryBlock({2, 8, 100}, tcam, absentDb);
  EXPECT_TRUE(ring->cmdBatch().empty());
  EXPECT_EQ(traces.count("updateHwTcamEntries:Error: dbInfo not found for dbType: 100 on fapId: 1"), 1U);
}

TEST_F(TcamTest, ABankComesBackEmptyInChipAndShadowHoweverItWasLost) {
  const std::pair<const char*, std::function<void(U32&)>> losses[] = {
      {"asked for again at once", [this](U32& id) { withdraw(id), id = file(wideDb, 1); }},
      {"new entry manager", [this](U32&) { manager().removeDbSm(wideDb), manager().createDbSm(wideDb); }},
      {"FAP left and returned",
       [this](U32& id) {
         sw.patch("{sim/switch: {fap: {Fap1: null}}}");
         EXPECT_EQ(reply(id).status(), pending);
         sw.patch("{sim/switch: {fap: {Fap1: {chip: BCM88690_B0, ports: Ethernet3-4}}}}");
       }},
      {"kill",
       [this](U32& id) {
         sw.restart();
         sw.expect("{hardware/duve/tcam/grantStatus: {grant: null}}");
         id = file(wideDb, 1);
       }},
  };
  for (const auto& [name, lose] : losses) {
    SCOPED_TRACE(name);
    U32 id = install(wideDb);
    expectEntries("[{bank: 0, offset: 0}]");
    lose(id);
    sw.loop().settle();
    ASSERT_EQ(reply(id).entries(), (Entries{{0, 0, 1}}));
    expectEntries("[]");
    writeChip(wideDb, {0, 0, 1});
    expectEntries("[]");
    withdraw(id);
  }
}

TEST_F(TcamTest, AWriteStillQueuedWhenItsBankIsGivenBackLeavesNothing) {
  sw.patch("{sim/coprocessor: {hold: true}}");
  withdraw(install(narrowDb));
  sw.loop().settle();
  sw.patch("{sim/coprocessor: {hold: false}}");
  expectEntries("[]");
}

TEST_F(TcamTest, TheShadowRestoresBanksThatTheChipHasLost) {
  install(wideDb);
  Sim::ChipStore& chip = sw.peer<Sim::Chips>().named("Fap1");
  chip = Sim::ChipStore(chip.chipType());
  expectEntries("[]");

  const auto& banks = dbData().dbDataEntry(wideDb)->banksPerDb()->bankMap.at(tcam);
  RuviVO::VazaVivoInterface::tcamIface()->updateHwTcamEntries({tcam}, banks);
  RuviVO::VazaVivoInterface::tcamIface()->updateHwTcamActionEntries({tcam}, banks);
  sw.loop().settle();
  expectEntries("[{qualifier: {261: 1}, action: {1: 1, 25: 0x3abcde}}]");
}

TEST_F(TcamTest, ANewTapPortProfileTakesTheBanksBackAndRaisesTheKeyVersion) {
  const U32 id = install(dbTapPort);
  expectEntries("[{database: 29, action: {1: 1, 25: 0x3abcde, 200: null}}]");
  const auto status = sw.entity<Status>(statusPath);
  const auto version = status->tcamKeyVersion();

  sw.patch("{sim/tcamService: {keySize: 320, outlifAction: false}}");
  EXPECT_GT(status->tcamKeyVersion(), version);
  expectEntries("[]");
  ASSERT_EQ(reply(id).status(), allocated);
  writeShadow(dbTapPort, 0, 9, 9, 1);
  writeChip(dbTapPort, {0, 9, 1});
  expectEntries("[{offset: 9, qualifier: {261: 9}, action: {1: 1, 25: null, 200: 0}}]");
}

TEST_F(TcamTest, TheManagerKeepsAnEntryManagerAndRegistersOnlyListedRevisions) {
  manager().createDbSm(narrowDb);
  const auto first = dbData().dbDataEntry(narrowDb)->dbSm();
  manager().createDbSm(narrowDb);
  EXPECT_EQ(dbData().dbDataEntry(narrowDb)->dbSm(), first);
  manager().removeDbSm(narrowDb);
  manager().removeDbSm(narrowDb);
  EXPECT_FALSE(first->hasNotificationActive());
  EXPECT_FALSE(dbData().dbDataEntryHas(narrowDb));

  const TraceCapture traces("MivoTcamDbManagerSm/8");
  const auto status = sw.entity<Status>(statusPath);
  manager().insertFapTcams(*supportedFapRevMajors(*status, fapTypeJericho));
  EXPECT_EQ(traces.count("inserting tcam"), 0U);
  manager().insertFapTcams(*supportedFapRevMajors(*status, fapTypeJericho2));
  EXPECT_EQ(traces.count("inserting tcam"), 4U);
  EXPECT_TRUE(RuviVO::VazaVivoInterface::tcamIface()->fapTcam().contains(tcam));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
