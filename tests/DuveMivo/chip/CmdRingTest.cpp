/*
 * Queues batches of commands on the write, read and cleanup rings of a bench switch and checks
 * what the simulated chips, the ring versions, the replies and the error counter show afterwards.
 * Queuing and running are separate steps: enqueue() leaves a batch pending until the event loop
 * settles, whereas write() settles at once. Tests that need several batches waiting together hold
 * the coprocessor and release it later. Failures are injected through the coprocessor, and the
 * error total is cumulative, so loops over cases compare it before and after each one.
 */
#include "DuveMivo/chip/ExemEmTableWriter.h"
#include "DuveMivo/chip/ReadConfig.h"
#include "DuveMivo/chip/SchanUtils.h"
#include "DuveMivo/chip/WriteCmds.h"
#include "DuveMivo/registers/Mdb.h"
#include "platform/duve/Dmamem.h"
#include "platform/duve/Veldra.h"
#include "platform/entities/TapAgg.h"
#include "tests/DuveMivo/chip/ChipBench.h"

// Commands on their way through the rings and the coprocessor to the chips.

namespace Hardware::Duve::Mivo {
namespace {

using SchanAccel::Fapmask;
using Message = SchanAccel::schan_xmsg_user_;

/// A command whose message the test fills.
struct RawCmd : ZoreRavurIdorav {
  RawCmd(const ChipBench& bench, std::vector<U32> words)
      : ZoreRavurIdorav(Fapmask::of(0), bench.status), words(words) {}
  // The length follows the vector and not what the header word announces, so a test can send a
  // message that is shorter than its own header says.
  U32 dwc_write() const override { return static_cast<U32>(words.size()); }
  void fillSchanCmdlet(Message* msg, const FapRevision&, U8) const override {
    std::ranges::copy(words, msg->word.begin());
  }
  std::vector<U32> words;
};

/// Reads the statistics command of code 9 on the first FAP's core 0, and keeps each reply.
struct Read : ZoreRavurIdorav {
  // The inner command only encodes the request. This outer one is what gets queued, so the reply
  // arrives at its readRespFromBuf.
  explicit Read(const ChipBench& bench)
      : ZoreRavurIdorav(Fapmask::of(0), bench.status), read({Fapmask::of(0), bench.status, 0, BCM88690_B0}, 9) {}
  U32 dwc_write() const override { return 2; }
  U32 duve_dwc_read(const FapRevision&) const override { return 2; }
  void fillSchanCmdlet(Message* msg, const FapRevision& rev, U8 core) const override {
    read.fillSchanCmdlet(msg, rev, core);
  }
  // The reply is two words long; the first four bytes are its header, so byte 4 is the first byte
  // of data.
  void readRespFromBuf(U8* reply) override { replies.push_back(reply[4]); }
  IppdStatSampleCodeToCmdReadCmd read;
  std::vector<int> replies;
};

class CmdRing : public testing::Test {
 protected:
  // All commands go into one batch, which raises the ring's version by one however many there are.
  // Nothing runs before the event loop does.
  void enqueue(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring, std::vector<Pelto::Ptr<SchanAccel::SchanCmd>> cmds) {
    const auto batch = SchanAccel::schanCmdsFactory();
    for (const auto& cmd : cmds) {
      batch->cmdEnq(cmd);
    }
    cmdBatchEnqHelper(ring, batch);
  }
  void write(std::vector<Pelto::Ptr<SchanAccel::SchanCmd>> cmds) {
    enqueue(bench.writeRing(), std::move(cmds));
    bench.settle();
  }
  // The statistics code is the index of the entry and cmd its value: code(9, 2) on FAP 0 stores 2
  // under the keys 0,0,9 and 1,0,9, one for each core.
  CmdPtr code(U16 statisticsCode, U8 cmd, const Fapmask& faps = Fapmask::of(0)) {
    return ippdStatSampleCodeToCmdWriteCmdFactory(faps, bench.status, statisticsCode, cmd);
  }
  /// The keys of the entries that are not zero.
  std::string keys(const std::string& table) {
    // A key starts with the core and ends with the index. Keys are joined by spaces, and a table
    // without such entries gives an empty string.
    std::string result;
    for (const auto& [key, entry] : bench.read("sim/chip/" + table).members) {
      result += (result.empty() ? "" : " ") + key;
    }
    return result;
  }
  U64 unexpectedErrors() const { return bench.ringSm->cmdRingSm()->unexpectedErrors(); }

  // The FAPs of a slot are listed together.
  ChipBench bench{
      R"([{name: Two, chip: BCM88690_B0, ports: Ethernet1-4}, {name: Four, chip: BCM88860_A0, slot: Linecard2},
                      {name: One, chip: BCM88800_A0, slot: Linecard3}, {name: Old, chip: Jericho, slot: Linecard3}])"};
};

TEST_F(CmdRing, ACommandGoesToTheFapsOfItsMaskAndFamilyAndToItsCores) {
  const Fapmask all = Fapmask::allFaps();
  // Without coreInfo the profile command writes core 0 alone, hence index 7 there and index 8 on
  // core 1. The chip named One has no core 1: it gets no index 8, and that counts as no error.
  const auto onCoreOne = ihpLlMirrorProfileWriteCmdFactory(all, bench.status, SnifProfile(3), 8);
  onCoreOne->coreInfoIs(1);
  write({code(5, 1, all - Fapmask::of(2)), ihpLlMirrorProfileWriteCmdFactory(all, bench.status, SnifProfile(3), 7),
         onCoreOne, cfgMirrorActionNullProfileWriteCmdFactory(all, bench.status)});

  EXPECT_EQ(keys("Two/IppdStatSampleCodeToCmd"), "0,0,5 1,0,5");
  EXPECT_EQ(keys("Four/IppdStatSampleCodeToCmd"), "0,0,5 1,0,5 2,0,5 3,0,5");
  EXPECT_EQ(keys("One/IppdStatSampleCodeToCmd"), "");
  EXPECT_EQ(keys("Four/IhpLlMirrorProfile"), "0,0,7 1,0,8");
  EXPECT_EQ(keys("One/IhpLlMirrorProfile"), "0,0,7");
  EXPECT_EQ(keys("One/CfgMirrorActionNullProfile"), "0,0,0");
  EXPECT_EQ(unexpectedErrors(), 0U);
}

TEST_F(CmdRing, ABatchCountsOnceAndCompletesEvenIfItIsForNoFap) {
  write({});
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 0U);

  // An empty mask, the Jericho FAP, which is not of the command's family, and a FAP that does not
  // exist: no message results. The batch is queued without settling so that the version can be
  // seen queued but not yet completed.
  enqueue(bench.writeRing(), {code(1, 1, Fapmask()), code(1, 1, Fapmask::of(3)), code(1, 1, Fapmask::of(9))});
  const auto status = bench.helper->writeCmdRingStatus();
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 1U);
  EXPECT_EQ(status->completedVersion(), 0U);
  bench.settle();
  EXPECT_EQ(status->completedVersion(), 1U);
  EXPECT_TRUE(status->cmdsCompleted().empty());
}

TEST_F(CmdRing, AReadSeesTheEndOfAnEarlierBatchThatIsLargerThanItsRingAndNoLaterWrite) {
  bench.patch("sim/coprocessor: {hold: true}");
  // These are 3000 pointers to one command that stores 1, and only the last command of the batch
  // stores 2. A read that overtook the rest of the batch would not reply 2, and one that fell
  // behind the later write would reply 3.
  std::vector<Pelto::Ptr<SchanAccel::SchanCmd>> flood(3000, code(9, 1));
  flood.push_back(code(9, 2));
  write(flood);
  const auto read = std::make_shared<Read>(bench);
  enqueue(bench.helper->readCmdRingConfig(), {read});
  write({code(9, 3)});
  EXPECT_EQ(keys("Two/IppdStatSampleCodeToCmd"), "");

  bench.patch("sim/coprocessor: {hold: false}");
  EXPECT_EQ(read->replies, std::vector{2});
  EXPECT_EQ(bench.helper->readCmdRingConfig()->dequeueVersion(), 1U);
  bench.expect(R"(sim/chip/Two/IppdStatSampleCodeToCmd: {"1,0,9": {statSamplingCommand: 3}})");
}

TEST_F(CmdRing, AFailedCommandIsReportedOnceAndDoesNotStopTheLaterOnes) {
  const TraceCapture trace("DuveMivoCmdRingSm/0");
  Qel::traceSettingIs("CmdRingSm/0");
  // As many failures as one command has tries, three: code 1 uses them all up and code 2 then
  // succeeds at once. With one failure fewer, the last try of code 1 would land.
  bench.failNext(117, SchanAccel::CmdRingSm::triesPerCommand);
  write({code(1, 1), code(2, 1)});
  EXPECT_EQ(keys("Two/IppdStatSampleCodeToCmd"), "0,0,2 1,0,2");
  // The error helper hears of each try; the failure is reported, and counts, once the last has failed.
  EXPECT_EQ(trace.count("CmdRingErrorHelper::handleError, errorState: 117"), 3U);
  EXPECT_EQ(trace.count("it runs again"), 2U);
  EXPECT_EQ(trace.records.back(), "bench: a command failed with error state 117 on 0");
  // The batch completes although one of its commands was given up, so whoever waits for this
  // version is not left waiting.
  EXPECT_EQ(bench.helper->writeCmdRingStatus()->completedVersion(), 1U);
  EXPECT_EQ(unexpectedErrors(), 1U);
}

TEST_F(CmdRing, ACommandWhoseFailureWasNotExpectedRunsAgainInItsPlace) {
  const TraceCapture heard("DuveMivoCmdRingSm/0");
  // A read and a write wait behind the write that fails: the read sees the write's second try, and the later write is
  // not undone by it.
  bench.patch("sim/coprocessor: {hold: true, failNext: 117}");
  write({code(9, 1)});
  const auto read = std::make_shared<Read>(bench);
  enqueue(bench.helper->readCmdRingConfig(), {read});
  write({code(9, 2)});
  bench.patch("sim/coprocessor: {hold: false}");
  EXPECT_EQ(read->replies, std::vector{1});
  bench.expect(
      R"(sim/chip/Two/IppdStatSampleCodeToCmd: {"0,0,9": {statSamplingCommand: 2}, "1,0,9": {statSamplingCommand: 2}})");
  EXPECT_EQ(heard.count("CmdRingErrorHelper::handleError, errorState: 117"), 1U);
  // The error helper heard of the failed try, but the total counts a command only when it is given
  // up, and here the second try succeeded.
  EXPECT_EQ(unexpectedErrors(), 0U);

  // A read that fails gives the reply of the try that succeeded, and no other.
  const auto again = std::make_shared<Read>(bench);
  bench.patch("sim/coprocessor: {failNext: 117}");
  enqueue(bench.helper->readCmdRingConfig(), {again});
  bench.settle();
  EXPECT_EQ(again->replies, std::vector{2});
  EXPECT_EQ(heard.count("CmdRingErrorHelper::handleError, errorState: 117"), 2U);
  EXPECT_EQ(unexpectedErrors(), 0U);
}

TEST_F(CmdRing, AnExpectedFailureOrOneOfAMessageForNoFapIsNotRunAgain) {
  const TraceCapture heard("DuveMivoCmdRingSm/0");
  // Of a port's MAC, three error states are expected; a message that went to no FAP would go to none again.
  const std::tuple<U8, bool, U64> cases[] = {
      {112, false, 0}, {118, false, 0}, {213, false, 0}, {SchanAccel::accelErrorNoSuchFap, false, 1}, {117, true, 0}};
  // Each case gives the error state, whether the write lands in the end, and how far the error
  // total rises. 117 is the contrast: it is run again, so it lands and counts nothing.
  for (const auto& [state, lands, unexpected] : cases) {
    // Removes what an earlier case may have written, so that an entry found below comes from this
    // case's write.
    bench.patch(R"(sim/chip/Two/CdmacRxMaxSize: {"0,0,0": null})");
    const U64 before = unexpectedErrors();
    bench.patch(Qel::format("sim/coprocessor: {{failNext: {}}}", state));
    write({cdmacRxMaxSizeWriteCmdFactory(Fapmask::of(0), bench.status, 0, 1500)});
    // The state is an 8-bit integer, which a stream would print as a character without the
    // conversion.
    EXPECT_EQ(keys("Two/CdmacRxMaxSize"), lands ? "0,0,0" : "") << int{state};
    EXPECT_EQ(unexpectedErrors() - before, unexpected) << int{state};
  }
  // One failure for each case: the expected ones are not tried again, and the second try of 117
  // succeeds.
  EXPECT_EQ(heard.count("CmdRingErrorHelper::handleError"), std::size(cases));
}

TEST_F(CmdRing, TheCoprocessorIgnoresIdleMessagesAndRefusesMalformedOnes) {
  const U64 area = dmamemAlloc(bench.status, "area", 64, false);
  const auto header = [](U32 opcode, U32 dataBytes = 0) {
    return SchanAccel::RequestHeader{opcode, 0, 0, dataBytes}.encode();
  };
  const auto bulkRead = [&](U64 address, U32 count) {
    return std::vector<U32>{header(5), 0, static_cast<U32>(address), static_cast<U32>(address >> 32), 4, 0, count};
  };
  // The area has 64 bytes, which 16 elements of 4 bytes fill exactly; starting 4 bytes later runs
  // past its end. 0x40000001 elements make 0x100000004 bytes, which would pass for 4 in 32 bits.
  // Masking the address drops its upper half, and header(9, 8) announces 8 bytes of data where one
  // word follows.
  const std::pair<std::vector<U32>, bool> cases[] = {
      {{0, 0, 0}, false},
      {{header(59), 1'000'000}, false},
      {bulkRead(area, 16), false},
      {bulkRead(area + 4, 16), true},
      {bulkRead(area, 0x4000'0001), true},
      {bulkRead(area & 0xFFFF'FFFF, 1), true},
      {{header(9, 8), 0, 1}, true},
      {{header(21), 0}, true},
  };
  for (const auto& [words, fails] : cases) {
    const U64 before = unexpectedErrors();
    write({std::make_shared<RawCmd>(bench, words)});
    EXPECT_EQ(unexpectedErrors() - before, fails ? 1U : 0U) << Qel::valueToString(words);
  }
}

TEST_F(CmdRing, ExactMatchEntriesAreInsertedReplacedAndDeletedByKey) {
  struct Cmd : VoveDed::EmTableSchanCmdlet {
    Cmd(const ChipBench& bench, MivoEmDbsCmdCode code, U32 key, U32 value)
        : EmTableSchanCmdlet(Fapmask::of(0), bench.status, 37), code(code), key(key), value(value) {}
    // The entry starts at word 7 and has 24 bytes, which are 6 words: 7 + 6 = 13.
    U32 dwc_write() const override { return 13; }
    void fillSchanCmdlet(Message* msg, const FapRevision& rev, U8) const override {
      // The entry is laid over the message's own words, so the setters below fill the command in
      // place.
      EsemSnmpDestDb entry(rev.chipType(), msg->from(7).data(), 24);
      emTableInitAndFillCmd(&entry, this, msg, 53, 0, 0, 0);
      entry.destinationIs(key);
      entry.sflowOutputInterfaceIs(value);
      entry.commandIs(mdbEmDbsCmdCode(code));
    }
    MivoEmDbsCmdCode code;
    U32 key;
    U32 value;
  };
  // The order within the batch matters: key 5 is inserted and then deleted, the second insert of
  // key 6 replaces 60 with 61, and the lookup of key 7 must not create an entry.
  write({std::make_shared<Cmd>(bench, emDbsInsert, 5, 50), std::make_shared<Cmd>(bench, emDbsInsert, 6, 60),
         std::make_shared<Cmd>(bench, emDbsInsert, 6, 61), std::make_shared<Cmd>(bench, emDbsDelete, 5, 0),
         std::make_shared<Cmd>(bench, emDbsLookup, 7, 0)});
  EXPECT_EQ(keys("Two/EsemSnmpDestDb"), "0,37,6");
  EXPECT_EQ(keys("Two/EsemSnmpSrcDb"), "");
  bench.expect(R"(sim/chip/Two/EsemSnmpDestDb: {"0,37,6": {sflowOutputInterface: 61, command: 0x120}})");
}

TEST_F(CmdRing, TheCongestionEntryGoesToTheFapsWithoutTapAggregationAndLeavesAll) {
  const auto table = exemTableMirrorOnCongestionFactory("exem", bench.status, 2);
  // The chunk is exactly as large as the table, so its bytes are the shadow and nothing else.
  const auto chunk = std::make_shared<Veldra::VeldraChunk>(table->size());
  table->veldraChunkIs(chunk);
  const auto shadowIsEmpty = [&] { return std::ranges::count(chunk->bytes(), 0) == std::ssize(chunk->bytes()); };
  const auto pool = bench.ringSm->epmfMirrorInfo();
  pool->epmfMirrorSessionInfoIs("s")->epmfProfileIdIs(3);
  const ExemEmTableWriter writer(
      {bench.status, bench.writeRing(), table, pool, bench.entity<TapAgg::CliConfig>("tapagg/cliconfig")});

  // The pool has no session of this name and hence no profile to mirror to, so not even an empty
  // batch is queued.
  writer.programExemCongestionEntry("unknown", true);
  EXPECT_EQ(bench.writeRing()->enqueueVersion(), 0U);

  // Four sits in Linecard2, the slot configured for TAP aggregation, so only its table must stay
  // without the entry.
  bench.patch("tapagg/cliconfig: {mode: 2, sliceProfileConfig: {Linecard2: ''}}");
  writer.programExemCongestionEntry("s", true);
  bench.settle();
  bench.expect(R"(sim/chip/Two/ExemEntry: {"0,12,1": {payload: 0x1c2}})");
  EXPECT_EQ(keys("Four/ExemEntry"), "");
  EXPECT_FALSE(shadowIsEmpty());

  // The mode changes between writing and removing. The removal must still reach Two, or the entry
  // written under the former mode would stay in the chip and in the shadow.
  bench.patch("tapagg/cliconfig: {mode: 1}");
  writer.programExemCongestionEntry("s", false);
  bench.settle();
  EXPECT_EQ(keys("Two/ExemEntry"), "");
  EXPECT_TRUE(shadowIsEmpty());
}

TEST_F(CmdRing, TheCleanupLeavesTheProfilePoolsToMirroring) {
  const auto txPool = bench.ringSm->txMirrorInfo();
  const auto epmfPool = bench.ringSm->epmfMirrorInfo();
  EXPECT_EQ(txPool->freeTxProfileId(), (std::set<U32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(epmfPool->freeEpmfProfileId(), (std::set<U8>{1, 2, 3}));
  txPool->txMirrorSessionInfoIs("s")->txProfileIdIs(5);
  epmfPool->freeEpmfProfileIdDel(1);
  epmfPool->epmfMirrorSessionInfoIs("s")->epmfProfileIdIs(1);

  bench.patch("hardware/duve/mivo: {active: true, doCleanup: 1}");
  bench.expect(R"(sim/chip/Two/CfgMapSniffToMirrorAction: {"1,0,0": {epmfSnifProfile0: 7, epmfSnifProfile1: 1}})");
  bench.expect("hardware/duve/mivo: {schanCleanupInProgress: false}");
  // One batch, and none for the requests that follow while the agent is inactive.
  bench.patch("hardware/duve/mivo: {active: false, doCleanup: 2}");
  bench.patch("hardware/duve/mivo: {doCleanup: 3}");
  EXPECT_EQ(bench.ringSm->cleanupCmdRingConfig()->enqueueVersion(), 1U);
  // The pointers are compared, not just the contents: the cleanup must keep the same pool objects,
  // because mirroring's sessions live in them.
  EXPECT_EQ(bench.ringSm->txMirrorInfo(), txPool);
  EXPECT_EQ(bench.ringSm->epmfMirrorInfo(), epmfPool);
  EXPECT_TRUE(txPool->txMirrorSessionInfoHas("s"));
  // Session s holds profile 1. If the cleanup put it back among the free ones, a second session
  // could be given the same profile.
  EXPECT_FALSE(epmfPool->freeEpmfProfileIdHas(1));
}

TEST(CmdRingCleanup, IsSkippedWhileTheOldestChipIsOfTheFirstGenerationAndNoneOfTheThird) {
  // The fixture above has a Jericho chip as well, but also a BCM88860, and there the cleanup does
  // run.
  ChipBench bench("[{name: Old, chip: Jericho}, {name: Two, chip: BCM88690_B0}]");
  bench.patch("hardware/duve/mivo: {active: true, doCleanup: 1}");
  EXPECT_EQ(bench.ringSm->cleanupCmdRingConfig()->enqueueVersion(), 0U);
  EXPECT_EQ(bench.ringSm->txMirrorInfo()->freeTxProfileId.size(), 6U);
}

// A flag of 0 means that the format has no error bit: for format 5 neither 0x08 nor 0x40 may be
// taken for an error.
TEST(ReplyHeader, TheErrorFlagDependsOnTheFormat) {
  for (const auto& [format, flag] : {std::pair(3U, 0x40), {4U, 0x40}, {5U, 0}, {6U, 0x08}, {7U, 0x08}}) {
    for (const U8 bit : {0x08, 0x40}) {
      const U8 reply[4] = {bit};
      EXPECT_EQ(SchanAccel::replyHasError(format, reply), bit == flag) << format;
    }
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
