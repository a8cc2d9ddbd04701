#include <sys/wait.h>

#include <cstdio>

#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Tshark.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

std::string readAll(FILE* stream) {
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) {
    text += static_cast<char>(c);
  }
  return text;
}

/// Runs the real program, with the tests' plug-in, on a file named s.yaml.
class HostProgram : public testing::Test {
 protected:
  const std::string oneFap = "switch: {faps: [{name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}]}\n";

  Outcome runFile(const std::string& options) const {
    const std::string command = "cd " + directory_.path() +
                                " && " DUVE_HOST " run s.yaml --plugin " ECHO_PLUGIN " --agent Echo::EchoAgent " +
                                options + " 2>errors";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out = readAll(pipe);
    const int status = pclose(pipe);
    const std::ifstream errors(directory_.path() + "/errors");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, (std::ostringstream() << errors.rdbuf()).str()};
  }
  Outcome run(const std::string& scenario, const std::string& options = "") const {
    directory_.write("s.yaml", scenario);
    return runFile(options);
  }
  /// The content of a file that the program wrote, if it did.
  std::optional<std::string> written(const std::string& name) const {
    std::ifstream in(directory_.path() + "/" + name, std::ios::binary);
    return in ? std::optional((std::ostringstream() << in.rdbuf()).str()) : std::nullopt;
  }
  std::string path(const std::string& name) const { return directory_.path() + "/" + name; }

 private:
  TemporaryDirectory directory_;
};

TEST_F(HostProgram, ARestartIsAKill) {
  const Outcome outcome = run(oneFap + R"(
state:
  echo/config: {word: {a: 1}}
steps:
  - patch:
      - {echo/config: {word: {b: 1}}, sim/process: {toggle: {Loud: false}, env: {ECHO_GREETING: hello}}}
      - {echo/config: {word: {b: 0x10}}}
  - wait: 2.5
  - command: {type: hang}
  - expect:
      echo/status: {word: {a: 1, b: 0x10}, starts: 1, seconds: 2, loud: true, greeting: ""}
  - restart: {echo/config: {word: {a: null, c: 3}}}
  - wait: 0.9
  - expect:
      echo/status: {word: {a: 1, b: 16, c: 3, d: null}, starts: 2, seconds: 2, loud: false, greeting: hello}
)");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
}

TEST_F(HostProgram, PrintsShowsAndAnswers) {
  const std::string scenario = oneFap + R"(
steps:
  - patch: {echo/dir/child: {_type: "Qel::Dir"}}
  - show: echo/dir
  - command: {type: echo, text: "one \"1\"\ntwo\n"}
  - command: {type: ech, text: "o"}
)";
  EXPECT_EQ(run(scenario, "--json").out,
            R"({"path": "echo/dir", "value": {"entityPtr": {"child": {"_type": "Qel::Dir", "entityPtr": {}}}}})"
            "\n"
            R"({"answer": "one \"1\"\ntwo\n"})"
            "\n"
            R"({"answer": ""})"
            "\n");
  EXPECT_NE(run(scenario).out.find("answer: |\n  one \"1\"\n  two\n"), std::string::npos);
  EXPECT_GT(run(oneFap + "steps: [command: {type: flood}]", "--json").out.size(), 1U << 20);
}

TEST_F(HostProgram, AFailedExpectationSaysWhatWasFound) {
  const std::pair<const char*, const char*> cases[] = {
      {"echo/status: {word: {a: 2}}", "echo/status word a: expected 2, found 1"},
      {"echo/status: {word: {a: null}}", "echo/status word a: expected null, found 1"},
      {"echo/status: {word: null}", "echo/status word: expected null, found {\"a\": 1}"},
      {"echo/status: {word: {b: 0}}", "echo/status word b: expected 0, found null"},
      {"echo/dir/child: {}", "echo/dir/child: expected {}, found null"},
      {"sim/process: {toggle: [A, B]}", "sim/process toggle: expected [\"A\", \"B\"], found [\"A\"]"},
  };
  for (const auto& [expected, message] : cases) {
    const Outcome outcome = run(oneFap +
                                "state: {echo/config: {word: {a: 1}}, sim/process: {toggle: [A]}}\n"
                                "steps:\n  - expect:\n      " +
                                expected);
    EXPECT_EQ(outcome.status, 1) << expected;
    EXPECT_EQ(outcome.errors, "s.yaml:5: " + std::string(message) + "\n");
  }
}

TEST_F(HostProgram, ACommandWithAnAnswerChecksItAndPrintsNothing) {
  // The echo agent answers with the text; "..." stands for any number of lines.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\nb\\nc\\n", nullptr},
      {"a\\n...\\n", nullptr},
      {"...\\nc\\n", nullptr},
      {"a\\n...\\nc\\n", nullptr},
      {"...\\nb\\n...\\n", nullptr},
      {"a\\n...\\nb\\n...\\nc\\n", nullptr},
      {"a\\nc\\n", "answer to \"echo a\\nb\\nc\\n\" line 2: expected \"c\", found \"b\""},
      {"a\\nb\\n", "answer to \"echo a\\nb\\nc\\n\" line 3: expected no line, found \"c\""},
      {"a\\nb\\nc", "answer to \"echo a\\nb\\nc\\n\": expected it to end without a newline"},
      {"...\\nb\\n", "answer to \"echo a\\nb\\nc\\n\" line 3: expected \"b\", found \"c\""},
      {"a\\n...\\nd\\n...\\n",
       "answer to \"echo a\\nb\\nc\\n\" after line 1: expected \"d\" and the 0 lines written after it, found them "
       "nowhere"},
      {"a\\nb\\nc\\nd\\n...\\n", "answer to \"echo a\\nb\\nc\\n\" line 4: expected \"d\", found no line"},
  };
  for (const auto& [answer, message] : cases) {
    SCOPED_TRACE(answer);
    const Outcome outcome =
        run(oneFap + "steps:\n  - command: {type: echo, text: \"a\\nb\\nc\\n\", answer: \"" + answer + "\"}\n");
    EXPECT_EQ(outcome.status, message ? 1 : 0);
    EXPECT_EQ(outcome.errors, message ? "s.yaml:3: " + std::string(message) + "\n" : "");
    EXPECT_EQ(outcome.out, "");
  }
}

TEST_F(HostProgram, ABadFileIsRefusedBeforeItsFirstStep) {
  const std::string steps = oneFap + "steps:\n  - show: echo/status\n  - ";
  const std::string faps = "switch:\n  faps:\n    - {name: A, chip: Jericho, ports: Ethernet1-4}\n    - ";
  const std::pair<std::string, const char*> cases[] = {
      {"", "1: the scenario is empty"},
      {"steps: []", "1: 'switch' is missing"},
      {"a: 1\n b: [", "2: illegal map value"},
      {"a: &a [*a]", "1: the document is too deep"},
      {oneFap + "step: []", "2: unknown key 'step'"},
      {faps + "{name: B, chip: BCM1}", "4: \"BCM1\" is not a valid"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet5-205}", "4: \"Ethernet5-205\" is not a valid"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet4}", "4: Ethernet4 is on two FAPs"},
      {faps + "{name: A, chip: Jericho}", "4: there are two FAPs named 'A'"},
      {faps + "{name: B}", "4: 'chip' is missing"},
      {steps + "sleep: 1", "4: unknown step 'sleep'"},
      {steps + "wait: -1", "4: a wait lasts from 0"},
      {steps + "command: {text: a}", "4: 'type' is missing"},
      {steps + "show: echo/nothing", "4: unknown path 'echo/nothing'"},
      {steps + "patch: {echo/config: {word: {a: 1, a: 2}}}", "4: 'a' is given twice"},
      {steps + "patch:\n      echo/config:\n        word: {a: 256}", "6: expected a number from 0 to 255, found 256"},
      {steps + "restart: {echo/config: {words: {}}}", "4: Echo::Words has no attribute 'words'"},
      {steps + "expect: {echo/status: {words: null}}", "4: Echo::Words has no attribute 'words'"},
  };
  const auto expectRefusal = [](const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_TRUE(outcome.errors.starts_with("s.yaml:" + message)) << outcome.errors;
    EXPECT_EQ(outcome.out, "");
  };
  expectRefusal(runFile(""), "1: cannot read this file");
  for (const auto& [scenario, message] : cases) {
    expectRefusal(run(scenario), message);
  }
  EXPECT_EQ(run(oneFap, "--trace nothing").status, 2);
}

TEST_F(HostProgram, WritesTheEventorDatagramsAsACaptureOnceTheStepsHaveRun) {
  // A place where nothing can be written is refused before the first step, a bad scenario before the file is made.
  const Outcome outcome = run(oneFap + "steps:\n  - show: echo/status\n", "--pcap none/out.pcap");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.errors, "none/out.pcap: cannot write this file\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(run("steps: []", "--pcap out.pcap").status, 2);
  EXPECT_EQ(written("out.pcap"), std::nullopt);

  // This agent programs no Eventor engine: the capture is its global header alone, for Ethernet frames.
  const std::string emptyCapture(
      "\xd4\xc3\xb2\xa1\x02\x00\x04\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00"
      "\xff\xff\x00\x00\x01\x00\x00\x00",
      24);
  const std::string scenario = oneFap + "steps:\n  - wait: 1\n  - expect: {echo/status: {starts: ";
  // Also when an expectation fails, as the chips were then.
  EXPECT_EQ(run(scenario + "2}}", "--pcap out.pcap").status, 1);
  EXPECT_EQ(written("out.pcap"), emptyCapture);
  EXPECT_EQ(run(scenario + "1}}", "--pcap out.pcap").status, 0);
  EXPECT_EQ(written("out.pcap"), emptyCapture);
  const auto output = tshark(path("out.pcap"), "-T fields -e frame.number");
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output, "");
}

}  // namespace
