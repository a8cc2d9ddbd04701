/*
 * Runs the whole agent on a simulated switch, raises chip faults through sim/interrupt and checks,
 * mostly by counting traces, what is written again. Two machines can answer: the parity machine,
 * which finds a handler by block, or, with the DuveMivoBlockParity toggle off, the interrupt
 * machine, which goes by interrupt id. The agent has one or the other, so many tests run the same
 * fault against both. The last test holds the architecture notes against the tables that the
 * machines work from.
 */
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "DuveMivo/agent/DuveMivoAgent.h"
#include "DuveMivo/agent/DuveMivoAgentSm.h"
#include "DuveMivo/mirroring/MirroringResourceMgrSm.h"
#include "DuveMivo/recovery/DuveMivoParitySm.h"
#include "DuveMivo/recovery/InterruptSm.h"
#include "DuveMivo/recovery/Rewrites.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

using ::Duve::Interrupts::AgentInterruptData;

// The walk tests depend on this split: Ethernet1 to 8 belong to Fap0 and Ethernet9 to 16 to Fap1.
// Fap9 and Ethernet99, used below, are left out of it on purpose, as the unknown ones.
constexpr const char* twoJericho2Faps = R"([{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8},
                                           {name: Fap1, chip: BCM88690_B0, ports: Ethernet9-16}])";
// Has to be part of the state given to start(), which is when the agent gets its machine.
constexpr const char* blockParityOff = "{sim/process: {toggle: {DuveMivoBlockParity: false}}}";

// The result belongs to the agent of this switch and must not outlive it. An agent of another type
// makes the cast throw, which fails the test at once.
DuveMivoAgentSm& agentSm(TestSwitch& sw) { return *dynamic_cast<DuveMivoAgent&>(*sw.process()->agent()).agentSm(); }

TEST(RecoveryTest, ElevenBlocksShareNineHandlers) {
  TestSwitch sw(twoJericho2Faps);
  sw.start();
  const AgentInterruptData& data = *agentSm(sw).paritySm()->interruptData();
  std::set<const void*> handlers;
  for (const auto& [block, handler] : data.parityHandler) {
    // Handlers are told apart by address, so one object filed under two blocks counts once.
    handlers.insert(handler.get());
  }
  EXPECT_EQ(data.parityHandler.size(), 11U);
  // The two pairs checked next share a handler each, which takes 11 blocks to 9 handlers; every
  // other block therefore has one to itself.
  EXPECT_EQ(handlers.size(), 9U);
  EXPECT_EQ(data.parityHandler(Block::itpp0), data.parityHandler(Block::itpp1));
  EXPECT_EQ(data.parityHandler(Block::mdbEoem0), data.parityHandler(Block::mdbEoem1));
  EXPECT_NE(data.parityHandler(Block::mdbEoem0), data.parityHandler(Block::mdbEsem));
  // With the toggle left at its default no interrupt id is registered and the other machine does
  // not exist. The next test checks the reverse.
  EXPECT_TRUE(data.interrupt.empty());
  EXPECT_FALSE(agentSm(sw).interruptSm());
}

TEST(RecoveryTest, TheInterruptMachineRegistersEachIdOnce) {
  TestSwitch sw(twoJericho2Faps);
  sw.start(blockParityOff);
  const AgentInterruptData& data = *agentSm(sw).interruptSm()->interruptData();
  EXPECT_EQ(data.interrupt.size(), 104U);
  for (const U32 id : {30744U, 110325U, 81279U, 80636U, 111233U, 81136U, 80978U, 80711U, 81691U, 81689U, 111472U}) {
    EXPECT_TRUE(data.interrupt(id)) << id;
  }
  // Ids are matched one by one and not by range: 30744 is registered, its neighbour is not.
  EXPECT_FALSE(data.interrupt(30745));
  EXPECT_TRUE(data.parityHandler.empty());
  EXPECT_FALSE(agentSm(sw).paritySm());
}

// The interrupt machine hears the interrupt data that it holds: one made under a new name, and none once handed back.
TEST(RecoveryTest, TheInterruptMachineHearsTheDataItHolds) {
  TestSwitch sw(twoJericho2Faps);
  sw.start(blockParityOff);
  sw.loop().settle();
  InterruptSm& sm = *agentSm(sw).interruptSm();
  const Pelto::Ptr<AgentInterruptData> first = sm.interruptData();
  // Asking again with the same name gives the object that is held, while a new name makes another
  // one and the machine then holds that.
  EXPECT_EQ(sm.interruptDataIs(Pelto::String()), first);
  const Pelto::Ptr<AgentInterruptData> renamed = sm.interruptDataIs("renamed");
  ASSERT_NE(renamed, first);
  EXPECT_EQ(sm.interruptDataIs("renamed"), renamed);
  // The test registers the id in the new data and makes the handler for it by hand, so that the
  // fault raised below reaches the machine through this object.
  renamed->interruptIs(81279, true);
  sm.fapHandlerSmIs(sm.targets().duveInterruptStatus, renamed, InterruptSm::interruptQuietPeriod);
  const TraceCapture trace("InterruptSm/*");
  const char* const handled = "InterruptSm::handleInterrupt: Handling interrupt: 81279 on fap: Fap0";
  sw.patch("{sim/interrupt: {raise: [{fap: Fap0, id: 81279}]}}");
  EXPECT_EQ(trace.count(handled), 1U);
  EXPECT_EQ(sm.interruptDataDel(), renamed);
  sw.patch("{sim/interrupt: {raise: [{fap: Fap0, id: 81279}]}}");
  // Still the one trace from before: once its data is handed back, the machine no longer answers
  // the fault.
  EXPECT_EQ(trace.count(handled), 1U);
  // The test's own pointer keeps the data alive after the machine has let go of it, so what was
  // recorded can still be read.
  EXPECT_EQ(renamed->interruptLastReportedTime.size(), 1U);
}

// What each machine says of a fault that it rewrites nothing for, or that it rewrites without asking the FAP.
TEST(RecoveryTest, TracesOfFaultsThatRewriteLittle) {
  struct Case {
    const char* name;
    const char* faps;
    const char* state;
    const char* raise;
    std::vector<std::string> traced;
    std::vector<std::string> notTraced;
  };
  // The cases keep bare pointers into this string, so it has to live, unchanged, as long as they
  // do.
  const std::string jericho3 = "[{name: Fap0, chip: BCM88860_A0, ports: Ethernet1-8}]";
  // Several cases come in contrast. On the unknown Fap9, block 137 is skipped because its handler
  // needs the FAP's place, while block 385 is rewritten all the same because its handler serves
  // all FAPs. Each machine is also given a fault it must pass over: a block without work for the
  // one, an unregistered id or a mere block number for the other.
  const std::vector<Case> cases = {
      {"no postcard client on Jericho3",
       jericho3.c_str(),
       "{}",
       "{fap: Fap0, block: 338}",
       {"DuveMivoTcamParityHandler::download: Fap0", "DuveMivoTcamParityHandler::download: Re-download TCAM rules"},
       {"successful", "not configured"}},
      {"the null handler", twoJericho2Faps, "{}", "{fap: Fap0, block: 144}", {}, {"DuveMivo"}},
      {"a FAP of one-FAP handler unknown",
       twoJericho2Faps,
       "{}",
       "{fap: Fap9, block: 137}",
       {"DuveMivoEpniParityHandler::download: Fap9 not mapped, skipping interrupt"},
       {"Re-process mirrorHwInit"}},
      {"a FAP of an all-FAP handler unknown",
       twoJericho2Faps,
       "{}",
       "{fap: Fap9, block: 385}",
       {"DuveMivoMdbEoemParityHandler::download: Re-download EOEM tables"},
       {"not mapped"}},
      {"TCAM ids without postcard client",
       jericho3.c_str(),
       blockParityOff,
       "{fap: Fap0, id: 30744}",
       {"InterruptSm::handleInterrupt: Handling interrupt: 30744 on fap: Fap0",
        "InterruptSm::handleInterrupt: Re-download TCAM rules"},
       {"successful", "not configured"}},
      {"an id of the interrupt machine on an unknown FAP",
       twoJericho2Faps,
       blockParityOff,
       "{fap: Fap9, id: 80636}",
       {"InterruptSm::handleInterrupt: Fap Fap9 not mapped. skipping interrupt 80636"},
       {"Re-process"}},
      {"an unregistered id", twoJericho2Faps, blockParityOff, "{fap: Fap0, id: 12345}", {}, {"InterruptSm::"}},
      {"an id of the interrupt machine by block",
       twoJericho2Faps,
       blockParityOff,
       "{fap: Fap0, block: 386}",
       {},
       {"InterruptSm::", "Re-download ESEM tables"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Chips and toggle differ between cases and take effect at the start, so each case needs a
    // switch of its own.
    TestSwitch sw(c.faps);
    sw.start(c.state);
    // Lets the work of starting up finish before the capture begins; its traces would otherwise be
    // counted with those of the fault.
    sw.loop().settle();
    const TraceCapture trace("*/*");
    // Doubled braces come out single, and the case brings its own pair: the first one gives
    // {sim/interrupt: {raise: [{fap: Fap0, block: 338}]}}.
    sw.patch(Qel::format("{{sim/interrupt: {{raise: [{}]}}}}", c.raise));
    for (const std::string& text : c.traced) {
      // Exactly one, so a fault that is handled twice fails as well.
      EXPECT_EQ(trace.count(text), 1U) << text;
    }
    for (const std::string& text : c.notTraced) {
      EXPECT_EQ(trace.count(text), 0U) << text;
    }
  }
}

// The chip layer may report a time that is no time, or an id that it has only because somebody put it there.
TEST(RecoveryTest, TheInterruptMachineStopsForWhatItCannotHandle) {
  TestSwitch sw(twoJericho2Faps);
  sw.start(blockParityOff);
  sw.loop().settle();
  // Id 5 has no rewrite behind it. Registering it by hand lets it past the check that drops
  // unregistered ids, which is the only way to reach the error traced below.
  agentSm(sw).interruptSm()->interruptData()->interruptIs(5, true);
  const TraceCapture trace("InterruptSm/*");
  // Writes the reported time directly, as 0, which the machine takes for no report at all; raising
  // the fault would give it a real time.
  sw.patch("{hardware/duve/interrupt/fap: {interrupt: {'Fap0,80636': 0}}}");
  sw.patch("{sim/interrupt: {raise: [{fap: Fap0, id: 5}]}}");
  EXPECT_EQ(trace.count("InterruptSm::handleInterrupt: fapInterruptData not reported"), 1U);
  EXPECT_EQ(trace.count("InterruptSm::handleInterrupt: Error: Handling unexpected interrupt. intrId: 5"), 1U);
  EXPECT_EQ(trace.count("Re-process"), 0U);
}

// The postcard client rewrites a FAP's entries only while the postcard agent runs, and says which.
TEST(RecoveryTest, TheTcamRewriteAsksThePostcardClient) {
  const std::string policy =
      "postcardtelemetry/sampleData: {value: 0x1234, mask: 0x00FF}\n"
      "postcardtelemetry/samplePolicies/input/cli:\n"
      "  pmapType: {pmap: {p1: {aclType: 0, currCfg: {classAction: {tcp: {policyAction: {40: {_type: "
      "PolicyMap::Sample}}}}}}}}\n"
      "  cmapType: {cmap: {tcp: {ipProtocol: 6}}}\n"
      "postcardtelemetry/samplePolicies/intf/input: {intf: {Ethernet1: p1}}\n";
  // Both runs load the same policy, bound to a port of Fap0, and differ only in the entry for the
  // active agent. A difference in the traces can thus come from nothing else.
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running);
    TestSwitch sw(twoJericho2Faps);
    // The parentheses matter: without them the policy would be joined to the empty string alone,
    // and the run with the agent would start without any policy.
    sw.start((running ? "postcardtelemetry/activeAgent/postcardTelemetry: {_type: Qel::Dir}\n" : "") + policy);
    sw.wait(1);
    const TraceCapture trace("DuvePostcardPolicyClientSm/*");
    sw.patch("{sim/interrupt: {raise: [{fap: Fap0, block: 338}]}}");
    EXPECT_EQ(trace.count("Handling TCAM parity error on FAP: 0 successful."), running ? 1U : 0U);
    EXPECT_EQ(trace.count("PostcardTelemetry feature not configured"), running ? 0U : 1U);
  }
}

// A queued port that has no place yet is passed by, by either machine, and the walk goes on.
TEST(RecoveryTest, TheWalksPassAPortWithoutPlace) {
  const std::string session =
      "mirroring/config: {session: {t: {id: 1, targetIntf: [Ethernet2], srcIntf: {Ethernet3: {direction: 2}}}}}";
  // The second state adds the toggle, so the same session is walked once by each machine.
  for (const std::string& state :
       {"{" + session + "}", "{" + session + ", sim/process: {toggle: {DuveMivoBlockParity: false}}}"}) {
    SCOPED_TRACE(state);
    TestSwitch sw(twoJericho2Faps);
    sw.start(state);
    sw.wait(3);
    const Vorin::IntfId unplaced("Ethernet99");
    // Queues a write for a port that no FAP has, beside the one that the session has queued for
    // Ethernet3 by now.
    agentSm(sw).mirroringResourceMgrSm()->txPortMirrorInfoWriteReqIs(unplaced, TxPortMirrorInfo(unplaced));
    const TraceCapture trace("*/9");
    // Raises the fault in both forms at once. Only the form that the running machine knows has an
    // effect, which is why each count below is 1 and not 2.
    sw.patch("{sim/interrupt: {raise: [{fap: Fap0, block: 145}, {fap: Fap0, id: 80978}]}}");
    EXPECT_EQ(trace.count("intfId: Ethernet99 portMap not ready"), 1U);
    EXPECT_EQ(trace.count("Re-process txPortMirrorInfoWriteReq( Ethernet3 )"), 1U);
  }
}

// Each walk writes again the queued ports of the reported FAP and names each port of another FAP that it passes by;
// the parity handlers name the port alone, the interrupt machine the reported FAP too.
TEST(RecoveryTest, TheWalksNameThePortsOfAnotherFap) {
  // The state is text added inside the braces of the configuration, so it is either empty or
  // starts with a comma.
  struct Case {
    const char* state;
    const char* raise;
    std::string passed;
    std::string written;
  };
  // Direction 1 puts a port in the queue of the rx walk and direction 2 in that of the tx walk.
  // Each queue so has one port on either FAP: Ethernet1 and Ethernet9 for rx, Ethernet3 and
  // Ethernet11 for tx. A fault on Fap0 must write the first of its pair and pass the second.
  const std::string sessions =
      "mirroring/config: {session: {"
      "s: {id: 0, targetIntf: [Ethernet2], srcIntf: {Ethernet1: {direction: 1}, Ethernet9: {direction: 1}}}, "
      "t: {id: 1, targetIntf: [Ethernet2], srcIntf: {Ethernet3: {direction: 2}, Ethernet11: {direction: 2}}}}}";
  const std::vector<Case> cases = {
      {"", "{fap: Fap0, block: 145}", "DuveMivoEtppbParityHandler::download: intfId: Ethernet11 not on fap",
       "DuveMivoEtppbParityHandler::download: intfId: Re-process txPortMirrorInfoWriteReq( Ethernet3 )"},
      {"", "{fap: Fap0, block: 239}", "DuveMivoIppeParityHandler::download: intfId: Ethernet9 not on fap",
       "DuveMivoIppeParityHandler::download: intfId: Re-process rxPortMirrorInfoWriteReq( Ethernet1 )"},
      {", sim/process: {toggle: {DuveMivoBlockParity: false}}", "{fap: Fap0, id: 80978}",
       "InterruptSm::handleInterrupt: intfId: Ethernet11 not on fap: Fap0",
       "InterruptSm::handleInterrupt: Re-process txPortMirrorInfoWriteReq( Ethernet3 )"},
      {", sim/process: {toggle: {DuveMivoBlockParity: false}}", "{fap: Fap0, id: 80711}",
       "InterruptSm::handleInterrupt: intfId: Ethernet9 not on fap: Fap0",
       "InterruptSm::handleInterrupt: Re-process rxPortMirrorInfoWriteReq( Ethernet1 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raise);
    TestSwitch sw(twoJericho2Faps);
    sw.start("{" + sessions + c.state + "}");
    sw.wait(3);
    const TraceCapture trace("*/9");
    sw.patch(Qel::format("{{sim/interrupt: {{raise: [{}]}}}}", c.raise));
    // Compares whole records, where trace.count would accept a part: "not on fap" is also the
    // beginning of "not on fap: Fap0", and the two machines differ in just that.
    EXPECT_EQ(std::ranges::count(trace.records, c.passed), 1) << c.passed;
    EXPECT_EQ(std::ranges::count(trace.records, c.written), 1) << c.written;
    // Looks for the word in every trace, so a write for the other FAP or from the other queue
    // would raise the count.
    EXPECT_EQ(trace.count("Re-process"), 1U);
  }
}

TEST(RecoveryTest, TheArchitectureNotesGiveTheNumberOfEveryBlockAndInterruptThatIsRewritten) {
  // A scenario reports a fault by number, so the notes give the numbers: their rows must be the code's tables.
  const std::ifstream in(SOURCE_DIR "/docs/architecture.md");
  // A file that cannot be opened leaves this empty, and the search for the heading then stops the
  // test.
  const std::string notes = (std::ostringstream() << in.rdbuf()).str();
  const auto begin = notes.find("## Recovery after a chip fault");
  ASSERT_NE(begin, std::string::npos);
  // The section ends at the next heading of the same level; a "### " heading does not match and
  // stays inside. If no heading follows, find gives npos, and substr cuts the huge length down to
  // the end of the text.
  const std::string section = notes.substr(begin, notes.find("\n## ", begin + 1) - begin);
  std::set<U32> documentedBlocks, documentedIds;
  // A block row has a name in capitals and then one number: "| AB 0 | 12 |" gives 12. An interrupt
  // row starts with its numbers: "| 12, 34 |" gives both. A match takes the newline before its row
  // but not the one after, so the row that follows can match too.
  const std::regex blockRow(R"(\n\| [A-Z][A-Z0-9 ]* \| (\d+) \|)"), interruptRow(R"(\n\| (\d+(, \d+)*) \|)"),
      number(R"(\d+)");
  for (std::sregex_iterator row(section.begin(), section.end(), blockRow), end; row != end; ++row) {
    documentedBlocks.insert(static_cast<U32>(std::stoul((*row)[1])));
  }
  for (std::sregex_iterator row(section.begin(), section.end(), interruptRow), end; row != end; ++row) {
    // Copied into a named string because the iterator below points into it while it runs.
    const std::string ids = (*row)[1];
    for (std::sregex_iterator id(ids.begin(), ids.end(), number), end; id != end; ++id) {
      documentedIds.insert(static_cast<U32>(std::stoul(id->str())));
    }
  }
  std::set<U32> blocks;
  for (const ParityBlock& block : parityBlocks()) {
    blocks.insert(static_cast<U32>(block.block));
  }
  const std::vector<::Duve::Interrupts::DuveInterruptId> ids = recoveryInterruptIds();
  // Equality of sets works both ways: a number missing from the notes fails, and so does one that
  // the code no longer has.
  EXPECT_EQ(documentedBlocks, blocks);
  EXPECT_EQ(documentedIds, std::set<U32>(ids.begin(), ids.end()));
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
