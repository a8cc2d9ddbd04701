/*
 * Checks how the agent answers its text commands, chiefly the sFlow and mirroring read-backs, and
 * that it closes their sockets. Most tests send commands to a whole `TestSwitch` and compare the
 * answers as text; one calls `DuveMivoCommandCB` directly with a status of its own. Request
 * numbers are taken from the traces, so a `TraceCapture` has to exist before the commands run.
 */
#include <fmt/format.h>

#include <cstdio>

#include "DuveMivo/agent/AgentCommands.h"
#include "platform/entities/DuveStatus.h"
#include "tests/support/Fixtures.h"

namespace Hardware::Duve::Mivo {
namespace {

/// The request numbers of the read-backs that the commands started, in their order.
std::vector<unsigned> requestNumbers(const TraceCapture& traces) {
  std::vector<unsigned> numbers;
  for (const std::string& record : traces.records) {
    unsigned number = 0;
    // `sscanf` counts the number as soon as it is converted, so a record has to begin with this
    // text, but what follows the number is not compared.
    if (std::sscanf(record.c_str(), "Issuing ReadConfig %u for", &number) == 1) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

TEST(AgentCommands, AreClosedUnansweredBeforeOperationsStart) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-4}]");
  sw.start("sim/switch: {role: 3}");
  const TraceCapture traces("DuveMivo/0");

  EXPECT_EQ(sw.command("tapagg", "anything"), "");
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap0"), "");
  // An empty answer alone could also come from a command that is still waiting; the count shows
  // that both were closed. The traces below show that each one reached its handler.
  EXPECT_EQ(sw.process()->openCommandCount(), 0U);
  EXPECT_EQ(traces.count("TapAggShowCommandCB::handleCommand"), 1U);
  EXPECT_EQ(traces.count("DuveMivo::MirroringResourceMgrSm Unavailable for command sflow Fap0"), 1U);
}

TEST(AgentCommands, AReadBackIsAKeywordOneCharacterAndAKnownFap) {
  using View = DuveMivoCommandCB::View;
  const auto status = std::make_shared<Status>();
  // Fap7 is the one name that the status knows, so the same command for Fap8 has to be refused.
  status->fapIdIs("Fap7", FapId(7));
  const DuveMivoCommandCB callback("", "DuveMivo::", status);

  // The longer keyword has to win: `mirroring egress table Fap7` must not be read as `mirroring`
  // with an odd FAP name. A colon separates as well as a space does, and a keyword without a FAP,
  // or with a word before it, is refused.
  const std::pair<std::string, std::optional<View>> cases[] = {
      {"mirroring egress table Fap7", View::mirroringEgressTable},
      {"mirroring Fap7", View::mirroring},
      {"sflow:Fap7", View::sflow},
      {"sflow", {}},
      {"mirroring egress table", {}},
      {"sflow Fap8", {}},
      {"show sflow Fap7", {}},
      {"", {}},
  };
  for (const auto& [command, view] : cases) {
    SCOPED_TRACE(command);
    // Each case needs a new channel, because a refusal closes it.
    const Agent::CommandChannel channel;
    const auto readBack = callback.accept(channel.socket(), command);
    ASSERT_EQ(readBack.has_value(), view.has_value());
    // An accepted command leaves its channel open and empty, as the callback only says what to
    // read. A refused one gets the message and is closed at once.
    EXPECT_EQ(channel.closedByAgent(), !view);
    EXPECT_EQ(channel.answer(), view ? "" : "Unknown command '" + command + "'\n");
    if (readBack) {
      EXPECT_EQ(readBack->view, view);
      EXPECT_EQ(readBack->fapId, FapId(7));
    }
  }
}

// The rows of the sampling commands that the chip holds for codes 1 and 19, at a sample rate of 1000.
TEST(AgentCommands, SflowListsTheSampledPortsOfTheFapAndClosesTheSocket) {
  TestSwitch sw(
      "[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-3}, {name: Fap1, chip: BCM88690_B0, ports: Ethernet4}]");
  // Ethernet4 is sampled on egress as well but belongs to Fap1, so it must not appear under Fap0.
  // Ethernet3 is on Fap0 but not sampled, so it gets no row either.
  sw.start(R"(sflow/hwconfigdir/sflow:
                {enabled: true, sampleRate: 1000, runIntf: {Ethernet1: 2}, runEgressIntf: {Ethernet2: true, Ethernet4: true}})");
  const TraceCapture traces("DuveMivo/9");

  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap0"),
            "| Ethernet1                      | ingress   |   1         |   1         |   48        | 16776       |\n"
            "| Ethernet2                      | egress    |   19        |   19        |   48        | 16776       |\n");
  EXPECT_EQ(sw.process()->openCommandCount(), 0U);

  // Ethernet2 joins a port channel and the sampling moves from the port to the channel. The row
  // then names the channel and its member, and its other columns stay as they were.
  sw.patch("sim/lag: {member: {Port-Channel1: [Ethernet2]}}");
  sw.patch("sflow/hwconfigdir/sflow: {runEgressIntf: {Ethernet2: null, Port-Channel1: true}}");
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap0"),
            "| Ethernet1                      | ingress   |   1         |   1         |   48        | 16776       |\n"
            "| Port-Channel1 | Ethernet2      | egress    |   19        |   19        |   48        | 16776       |\n");
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap1"),
            "| Ethernet4                      | egress    |   19        |   19        |   48        | 16776       |\n");

  // A refused command uses up its request number too.
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap9"), "Unknown command 'sflow Fap9'\n");
  EXPECT_EQ(sw.command("DuveMivo::", "sflow Fap0").empty(), false);
  EXPECT_EQ(sw.process()->openCommandCount(), 0U);
  const std::vector<unsigned> numbers = requestNumbers(traces);
  // Five sFlow commands were sent, but the refused one issues no read-back, so four numbers are
  // traced. Counting from n they are n, n+1, n+2 and n+4, where the gap is the number that the
  // refusal used up. Only the distances are compared, so the first number may be anything.
  ASSERT_EQ(numbers.size(), 4U);
  EXPECT_EQ(numbers[1], numbers[0] + 1);
  EXPECT_EQ(numbers[2], numbers[1] + 1);
  EXPECT_EQ(numbers[3], numbers[2] + 2);
}

}  // namespace
}  // namespace Hardware::Duve::Mivo

namespace Hardware::Duve::Mivo {
namespace {

// Counts occurrences that do not overlap: `aa` is found once in `aaa`. `part` must not be empty,
// or the search would never move on.
std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

TEST(AgentCommands, TheMirroringViewsAnswerFromTheChipWithAFreshRequestNumberEach) {
  TestSwitch sw("[{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]");
  sw.start(
      R"(mirroring/config: {session: {s: {id: 0, targetIntf: [Ethernet2], srcIntf: {Ethernet1: {direction: 1}}}}})");
  // Gives the agent time to bring the session into the chip, which the views read from.
  sw.wait(Qel::Seconds(3));
  const TraceCapture traces("DuveMivo/9");

  EXPECT_EQ(sw.command("DuveMivo::", "mirroring Fap0"),
            "| Ethernet1           | Ethernet2                       | Ingress   | 16777215           |\n");
  const std::string egress = sw.command("DuveMivo::", "mirroring egress table Fap0");
  // The line breaks on both sides make each title match as a whole line. It is expected once for
  // the whole table, with the cores listed below it.
  for (const char* title : {"\nTx Port Mirroring Profile Table (ETPPB_VID_MIRROR_PROFILE_TABLE)\n",
                            "\nTx Mirror Action Table (ETPPB_MIRROR_ACTION_TABLE)\n",
                            "\nTx Mirror Profile Mapping Table (IPPE_RECYC_MRR_PROFILE_MAPPING)\n"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(occurrences(egress, title), 1U);
  }
  // Each table once on each of the two cores.
  EXPECT_EQ(occurrences(egress, "\nFap0.0\n"), 3U);
  EXPECT_EQ(occurrences(egress, "\nFap0.1\n"), 3U);
  EXPECT_EQ(sw.command("DuveMivo::", "mirroring Fap9"), "Unknown command 'mirroring Fap9'\n");
  EXPECT_EQ(sw.process()->openCommandCount(), 0U);
  EXPECT_FALSE(sw.command("DuveMivo::", "mirroring Fap0").empty());

  // Each read-back has its own number, and the refused command used one up too.
  const std::vector<unsigned> numbers = requestNumbers(traces);
  // Of the four commands, the one for Fap9 issues no read-back, so the three numbers are n, n+1
  // and n+3.
  ASSERT_EQ(numbers.size(), 3U);
  EXPECT_EQ(numbers[1], numbers[0] + 1);
  EXPECT_EQ(numbers[2], numbers[0] + 3);
}

// The TX mirror actions that the agent writes for one TX session, as each chip's own fields hold them. Where the chip
// has a 32-bit probability, profile 0 crops egress sFlow's copies and carries the original header, 1 to 6 copy every
// packet and recycle under their own number, and 7 stays invalid. Where it has a 3-bit probability index, 0 stays
// invalid and 1 to 7 carry the original header at index 0 and recycle under their own number, 7 cropped.
TEST(AgentCommands, TheEgressTableShowsTheTxMirrorActionsByTheFieldsOfEachChip) {
  // The columns follow the header built further down: profile, probability, crop, original header,
  // recycle command. Each value is padded on the left to the width of its column, so the spaces
  // count in the comparison.
  const std::string withProbability =
      "                    0\t0xffffffff\t          1\t                   1\t                           0\n"
      "                    1\t0xffffffff\t          0\t                   0\t                           1\n"
      "                    2\t0xffffffff\t          0\t                   0\t                           2\n"
      "                    3\t0xffffffff\t          0\t                   0\t                           3\n"
      "                    4\t0xffffffff\t          0\t                   0\t                           4\n"
      "                    5\t0xffffffff\t          0\t                   0\t                           5\n"
      "                    6\t0xffffffff\t          0\t                   0\t                           6\n"
      "                    7\t0x00000000\t          0\t                   0\t                           0\n";
  // The second column is zero in every row here, so it is the last two columns that set the
  // invalid profile 0 apart from profiles 1 to 7.
  const std::string withProbabilityIndex =
      "                    0\t0x00000000\t          0\t                   0\t                           0\n"
      "                    1\t0x00000000\t          0\t                   1\t                           1\n"
      "                    2\t0x00000000\t          0\t                   1\t                           2\n"
      "                    3\t0x00000000\t          0\t                   1\t                           3\n"
      "                    4\t0x00000000\t          0\t                   1\t                           4\n"
      "                    5\t0x00000000\t          0\t                   1\t                           5\n"
      "                    6\t0x00000000\t          0\t                   1\t                           6\n"
      "                    7\t0x00000000\t          1\t                   1\t                           7\n";
  const struct {
    const char* chip;
    unsigned cores;
    // Only a reference, so the two texts above have to outlive the table. The number of cores
    // decides how many times the text is expected.
    const std::string& actions;
  } rows[] = {
      {"BCM88690_B0", 2, withProbability},      {"BCM88800_A0", 1, withProbability},
      {"BCM88480_A0", 1, withProbability},      {"BCM88480_B0", 1, withProbability},
      {"BCM88850_A0", 2, withProbability},      {"BCM88859_A2", 1, withProbability},
      {"BCM88860_A0", 4, withProbabilityIndex}, {"BCM88870_A0", 4, withProbabilityIndex},
      {"BCM88890_A0", 4, withProbabilityIndex},
  };
  constexpr std::string_view title = "\nTx Mirror Action Table (ETPPB_MIRROR_ACTION_TABLE)\n";
  for (const auto& [chip, cores, actions] : rows) {
    SCOPED_TRACE(chip);
    // The doubled braces are for `fmt::format`, which turns them into single ones and fills in the
    // chip's name.
    TestSwitch sw(fmt::format(R"([{{name: Fap0, chip: {}, ports: "L3Flood1,Ethernet1-8"}}])", chip));
    // Direction 2 makes this a TX session, where the test above used 1 and got an ingress row.
    sw.start(
        R"(mirroring/config: {session: {M1: {id: 1, targetIntf: [Ethernet2], srcIntf: {Ethernet3: {direction: 2}}}}})");
    sw.wait(Qel::Seconds(10));
    // The title comes once, then each core adds its name, the header and the eight rows. A chip
    // with 2 cores is expected to show Fap0.0 and Fap0.1, one with 4 goes up to Fap0.3.
    std::string expected(title);
    for (unsigned core = 0; core < cores; ++core) {
      expected += fmt::format(
          "\nFap0.{}\nMirror Action Profile\tProbablity\tCrop Packet\tAppend Original FTMH\tRecycle Cmd (Mirror "
          "Profile)\n"
          "---------------------\t----------\t-----------\t--------------------\t----------------------------\n{}",
          core, actions);
    }
    const std::string answer = sw.command("DuveMivo::", "mirroring egress table Fap0");
    const std::size_t begin = answer.find(title);
    // `substr` would throw if the title were missing, so the test stops here in that case.
    ASSERT_NE(begin, std::string::npos);
    // The answer holds other tables too, so only the part from this title up to the next table's
    // title is compared. That relies on the mapping table coming after this one; its leading line
    // break is part of the search text and so stays out of the comparison.
    EXPECT_EQ(answer.substr(begin, answer.find("\nTx Mirror Profile Mapping Table", begin) - begin), expected);
  }
}

}  // namespace
}  // namespace Hardware::Duve::Mivo
