/*
 * Tests the diagnostic facilities an agent relies on: text traces, binary trace files, feature
 * toggles and rate-limited syslog messages. Each test sets up its own process environment or
 * capture and then compares the complete output, so extra records fail as surely as lost ones.
 * Counters inside the arguments reveal whether a disabled trace still evaluates them.
 */
#include <unistd.h>

#include <fstream>

#include "platform/framework/Log.h"
#include "platform/framework/Toggles.h"
#include "platform/framework/Zephlog.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryDirectory.h"

QEL_TRACE_FACILITY("DiagnosticsTest");

namespace {

using Texts = std::vector<std::string>;

TEST(Trace, WritesOnlyEnabledLevelsAndEvaluatesNothingElse) {
  // Enables levels 0, 2 and 3: the first digit stands alone and "2-3" is a range.
  const TraceCapture traces("Diag*/02-3");
  int evaluated = 0;
  for (int level = 0; level < Qel::traceLevelCount; ++level) {
    TRACE(level, "{} {}", level, ++evaluated);
  }
  // The second number counts evaluations. Level 2 shows 2, so the argument of the disabled level 1
  // was not evaluated.
  EXPECT_EQ(traces.records, (Texts{"0 1", "2 2", "3 3"}));
  for (const char* setting : {"Diag", "Diag/", "/1", "Diag/x", "Diag/5-2"}) {
    EXPECT_FALSE(Qel::traceSettingIs(setting)) << setting;
  }
}

TEST(BinaryTrace, KeepsTheNewestRecordsOfEachLevelInAFileOfFixedSize) {
  const TemporaryDirectory directory;
  const Ruk::EventLoop loop;
  {
    const AgentBase::Process process({.env = {{"ZEPHLOGDIR", directory.path()}}});
    // The %d in the name becomes the process id. Only levels 0 and 1 get room, so level 2 keeps
    // nothing.
    ASSERT_TRUE(Zephlog::initialize("agent-%d.qt", {1, 1}));
    for (int i = 1; i <= 6; ++i) {
      ZTRACE(0, "event {}", i);
    }
    ZTRACE(1, "{}", std::string(1000, 'x'));
    ZTRACE(2, "a level without room");
    int formed = 0;
    const auto counted = [&formed] { return ++formed; };
    ZTRACE(2, "{}", counted());
    ZTRACE(0, "{}", counted());
    EXPECT_EQ(formed, 1) << "a level without room forms no record";
  }
  std::ifstream file(directory.path() + "/agent-" + std::to_string(getpid()) + ".qt");
  Texts texts;
  for (Zephlog::Record record; file.read(reinterpret_cast<char*>(&record), sizeof(record));) {
    texts.emplace_back(record.text);
  }
  // Level 0 has four slots and gets seven records: events 5, 6 and the counter overwrite events 1
  // to 3, and event 4 stays. Level 1 follows with its text cut to 239 characters and three unused
  // slots.
  EXPECT_EQ(texts, (Texts{"event 5", "event 6", "1", "event 4", std::string(239, 'x'), "", "", ""}));
}

TEST(Toggles, ComeFromTheirFileOrKeepTheirDefault) {
  const TemporaryDirectory directory;
  directory.write("Good.json", R"({"Off": false, "Overridden": false, "Odd": 0})");
  directory.write("Broken.json", R"({"Off": false)");
  // The override given to the process wins over the false in the file.
  const AgentBase::Process process({.env = {{"VESK_TOGGLE_DIR", directory.path()}}, .toggle = {{"Overridden", true}}});
  const TraceCapture traces("VeskToggles/*");
  using VeskToggles::getToggleState;

  EXPECT_FALSE(getToggleState("Good.json", "Off"));
  EXPECT_TRUE(getToggleState("Good.json", "Overridden"));
  EXPECT_TRUE(getToggleState("Good.json", "Unlisted"));
  EXPECT_EQ(traces.records, Texts{});
  EXPECT_TRUE(getToggleState("Good.json", "Odd"));
  EXPECT_TRUE(getToggleState("Broken.json", "Off"));
  EXPECT_TRUE(getToggleState("Missing.json", "Off"));
  // A value that is no boolean, a broken file and a missing file each leave a trace. A name that
  // is merely unlisted does not.
  EXPECT_EQ(traces.count("keeps its default"), 3U);

  // The new content no longer lists the toggle, so the false shows that the first reading is kept.
  directory.write("Good.json", "{}");
  EXPECT_FALSE(getToggleState("Good.json", "Off"));
}

using Syslog = ProcessTest;

TEST_F(Syslog, IsLimitedByHandleAndKey) {
  static constexpr Qel::LogDescriptor full{"FULL", "%s is full on Fap %d", "", Qel::LogDescriptor::noAction, 3};
  const Qel::LogHandle limited{full, 15, 1.0, 1};
  const Qel::LogHandle another{full, 15, 1.0, 1};
  const Qel::LogHandle unlimited{full};
  Texts texts;
  const auto subscription =
      Qel::syslog().onEvent([&](const Qel::LogMessage& message) { texts.push_back(message.text); });

  // The argument is itself "%d" and must appear as it is, not be expanded again.
  Qel::log(limited, "%d", 1);
  Qel::log(limited, "b", 2);
  Qel::log(another, "b", 3);
  loop.advance(14);
  // Dropped: 14 is within the interval of 15, and the differing second argument does not make it
  // another key. One more step and the next message passes.
  Qel::log(limited, "b", 4);
  loop.advance(1);
  Qel::log(limited, "b", 5);
  Qel::log(unlimited, "b", 6);
  Qel::log(unlimited, "b", 6);
  EXPECT_EQ(texts, (Texts{"%d is full on Fap 1", "b is full on Fap 2", "b is full on Fap 3", "b is full on Fap 5",
                          "b is full on Fap 6", "b is full on Fap 6"}));
}

}  // namespace
