#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <yaml-cpp/yaml.h>

#include <cstdio>
#include <regex>

#include "tests/support/Fixtures.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Tshark.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

/// A file of the repository, such as a document.
std::string sourceFile(const std::string& name) {
  const std::ifstream in(SOURCE_DIR "/" + name);
  return (std::ostringstream() << in.rdbuf()).str();
}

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

  /// The tests' plug-in, unless the options name another.
  Outcome runFile(const std::string& options, const std::string& plugin = echoPlugin) const {
    return runCommand("run s.yaml " + plugin + options);
  }
  Outcome runCommand(const std::string& arguments) const { return runShell(DUVE_HOST " " + arguments); }
  /// Runs a command of the shell in the directory.
  Outcome runShell(const std::string& line) const {
    const std::string command = "cd " + directory_.path() + " && " + line + " 2>errors";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out = readAll(pipe);
    const int status = pclose(pipe);
    const std::ifstream errors(directory_.path() + "/errors");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, (std::ostringstream() << errors.rdbuf()).str()};
  }
  Outcome run(const std::string& scenario, const std::string& options = "",
              const std::string& plugin = echoPlugin) const {
    directory_.write("s.yaml", scenario);
    return runFile(options, plugin);
  }
  static constexpr const char* echoPlugin = "--plugin " ECHO_PLUGIN " --agent Echo::EchoAgent ";
  static constexpr const char* realPlugin = "";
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
  - command: {type: echo}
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
  // A collection keyed by a number shows numbers; one keyed by several fields, text.
  EXPECT_NE(
      run(oneFap + "steps:\n  - patch: {tapagg/cliconfig: {mvGrePolicyIdToVlanMap: {9: {vlan: 7}}, "
                   "mvGreSwitchIdPortIdToVlanMap: {\"16,32\": {vlan: 1}}}}\n  - show: tapagg/cliconfig\n")
          .out.find(
              "\n  mvGreSwitchIdPortIdToVlanMap:\n    16,32: {vlan: 1}\n  mvGrePolicyIdToVlanMap:\n    9: {vlan: 7}\n"),
      std::string::npos);
}

TEST_F(HostProgram, PrintsAnAnswerThatABlockCannotCarryAsAnEscapedScalar) {
  // The echo agent answers with the text, given here in YAML's escapes: what the answer is printed as after "answer: ",
  // and what a reader of the output reads back, as the agent gave it where it is UTF-8.
  const std::string replaced = "\xEF\xBF\xBD";
  const struct {
    std::string text;
    std::string printed;
    std::string readBack;
    std::string type = "echo";
  } cases[] = {
      {R"(a\nb\n)", "|\n  a\n  b\n", "a\nb\n"},
      {R"(a\n\n  b  \n)", "|\n  a\n  \n    b  \n", "a\n\n  b  \n"},
      {R"(\u00E9 \U0001F600 \u00A0\uE000\uFFFD\n)", "|\n  \u00E9 \U0001F600 \u00A0\uE000\uFFFD\n",
       "\u00E9 \U0001F600 \u00A0\uE000\uFFFD\n"},
      // A first line that begins with a space or a tab would give the block a deeper indentation.
      {R"( a\n)", "|2\n   a\n", " a\n"},
      {R"(\n\n b\n)", "|2\n  \n  \n   b\n", "\n\n b\n"},
      {R"(\ta\n)", "|2\n  \ta\n", "\ta\n"},
      {R"(sflow\rFap0\u0007\n)",
       R"("sflow\rFap0\a\n")"
       "\n",
       "sflow\rFap0\a\n"},
      // Endings that a block would change: none, blank lines, spaces after the last line break.
      {"", "\"\"\n", ""},
      {"a", "\"a\"\n", "a"},
      {R"(\n)", "\"\\n\"\n", "\n"},
      {R"(a\n\n)", "\"a\\n\\n\"\n", "a\n\n"},
      {R"(a\n )", "\"a\\n \"\n", "a\n "},
      {R"(a\r\nb\n)",
       R"("a\r\nb\n")"
       "\n",
       "a\r\nb\n"},
      // C0 and C1 controls, DEL, line breaks of YAML 1.1, a byte-order mark and the two non-characters of the BMP.
      {R"(\0\x01\e\x1F\x7F\x80\x85\x9F\u2028\u2029\uFEFF\uFFFE\uFFFF\n)",
       R"("\0\x01\e\x1F\x7F\x80\x85\x9F\L\P\uFEFF\uFFFE\uFFFF\n")"
       "\n",
       std::string("\0\x01\x1B\x1F\x7F", 5) + "\u0080\u0085\u009F\u2028\u2029\uFEFF\xEF\xBF\xBE\xEF\xBF\xBF\n"},
      {R"(\"\\ \"\a\n)",
       R"("\"\\ \"\a\n")"
       "\n",
       "\"\\ \"\a\n"},
      // Not UTF-8, in the agent's Latin-1: a lone byte, a surrogate, an overlong form. Each byte reads back as U+FFFD,
      // as in JSON.
      {R"(a\xFF\xED\xA0\x80\xC0\xAF\n)",
       R"("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\n")"
       "\n",
       "a" + replaced + replaced + replaced + replaced + replaced + replaced + "\n", "latin1"},
  };
  for (const auto& [text, printed, readBack, type] : cases) {
    SCOPED_TRACE(text);
    const std::string command = type + (text.empty() ? "" : " " + text);
    const std::string scenario = oneFap + "steps:\n  - command: {type: " + type + ", text: \"" + text + "\"}\n";
    const Outcome outcome = run(scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const std::size_t answer = outcome.out.find("\nanswer: ");
    ASSERT_NE(answer, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.substr(answer + 9), printed);
    const YAML::Node document = YAML::Load(outcome.out);
    EXPECT_EQ(document["command"].as<std::string>(), YAML::Load("\"" + command + "\"").as<std::string>());
    EXPECT_EQ(document["answer"].as<std::string>(), readBack);
    EXPECT_EQ(nlohmann::json::parse(run(scenario, "--json").out)["answer"], readBack);
  }
}

using Json = nlohmann::ordered_json;

/// A map as the pairs of its keys and values, so that keys of every type compare.
Json mapOf(Json pairs) { return {{"map", std::move(pairs)}}; }

/// A `--json` line's document as `{path: value}`.
Json readBack(const Json& json) {
  if (json.is_object()) {
    Json pairs = Json::array();
    for (const auto& [key, value] : json.items()) {
      pairs.push_back({key, readBack(value)});
    }
    return mapOf(pairs);
  }
  if (json.is_array()) {
    Json items = Json::array();
    for (const Json& item : json) {
      items.push_back(readBack(item));
    }
    return items;
  }
  return json;
}

/// What a reader of YAML 1.2 with its core schema reads: a plain scalar that the schema resolves is a null, a boolean,
/// a number, or `{"other": ...}` where JSON has no such number.
Json readBack(const YAML::Node& node) {
  if (node.IsMap()) {
    Json pairs = Json::array();
    for (const auto& member : node) {
      pairs.push_back({readBack(member.first), readBack(member.second)});
    }
    return mapOf(pairs);
  }
  if (node.IsSequence()) {
    Json items = Json::array();
    for (const YAML::Node& item : node) {
      items.push_back(readBack(item));
    }
    return items;
  }
  static const std::regex nulls("null|Null|NULL|~|"), booleans("true|True|TRUE|false|False|FALSE");
  static const std::regex integers("-?(0|[1-9][0-9]*)");
  static const std::regex others(
      "[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+|[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?|"
      "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");
  const std::string text = node.IsNull() ? "" : node.Scalar();
  if (node.Tag() == "!") {
    return text;  // quoted
  }
  if (std::regex_match(text, nulls)) {
    return nullptr;
  }
  if (std::regex_match(text, booleans)) {
    return text.front() == 't' || text.front() == 'T';
  }
  if (std::regex_match(text, integers)) {
    return Json::parse(text);
  }
  return std::regex_match(text, others) ? Json{{"other", text}} : Json(text);
}

/// The same from a reader of YAML 1.1, in the same form, for each file given, or what it found wrong.
constexpr const char* yaml11Reader = R"(
import json, re, sys, yaml
class Loader(yaml.SafeLoader):
    pass
# YAML 1.1's types make booleans of these too, which PyYAML leaves as text.
Loader.add_implicit_resolver("tag:yaml.org,2002:yn", re.compile("^(?:y|Y|n|N)$"), list("yYnN"))
Loader.add_constructor("tag:yaml.org,2002:yn", lambda loader, node: ("bool", node.value))
def form(x):
    if isinstance(x, dict):
        return {"map": [[form(k), form(v)] for k, v in x.items()]}
    if isinstance(x, list):
        return [form(item) for item in x]
    if x is None or isinstance(x, (bool, int, str)):
        return x
    return {"other": repr(x)}
for name in sys.argv[1:]:
    try:
        with open(name, "rb") as stream:
            print(json.dumps({"documents": [form(document) for document in yaml.load_all(stream, Loader)]}))
    except Exception as error:
        print(json.dumps({"error": str(error)}))
)";

TEST_F(HostProgram, ShowsEveryNameSoThatAReaderReadsItBack) {
  // Names, in YAML's escapes.
  std::vector<std::string> names = {
      // Characters that a reader refuses or changes where they stand raw: controls, DEL, line breaks, a carriage
      // return, a byte-order mark, non-characters.
      "\\x7Fg", "s\\rx", "\\rs", "s\\uFFFE", "s\\uFFFF", "a\\u2028b", "a\\u2029b", "a\\x85b", "a\\x9Bb", "a\\uFEFFb",
      "a\\0b", "a\\eb", "a\\tb", "a\\nb", "a\\\\b", "a\\\"b",
      // What cannot begin or end a plain scalar, or stand in one, in a block or a flow.
      "a ", " a", "a: b", "a #b", "a:", "#a", "-", "- a", "?a", ":a", "a?b", "a,b", "[a", "a]", "{a}", "*a", "&a", "!a",
      "|a", ">a", "'a", "%a", "@a", "`a", "---", "--- a", "...",
      // What YAML 1.1 or 1.2 takes for a null, a boolean, a number, a date or a merge key.
      "", "null", "Null", "NULL", "~", "y", "Y", "n", "N", "yes", "Yes", "YES", "no", "No", "NO", "on", "On", "ON",
      "off", "Off", "OFF", "true", "True", "TRUE", "false", "False", "FALSE", "7", "-7", "+7", "0", "012", "0o7",
      "0b101", "0x10", "0x_1F", "1_000", "1:20", "-1:30:00", "190:20:30.15", "1.5", "1.", ".5", "-.5", "1e3", "1E-3",
      "1.5e+3", ".inf", "-.Inf", "+.INF", ".nan", ".NaN", ".NAN", "2001-12-14", "2001-12-14t21:59:43.10-05:00",
      "2001-12-14 21:59:43.10 -5", "2001-1-4 1:59:43", "<<", "=",
      // What stands plain.
      "10.1.1.1", "2001:db8::1", "00:11:22:33:44:55", "Ethernet1/2", "x=y", "-a", "a:b", "\\u00E9\\u00A0",
      // A key longer than a reader takes without "?" before it.
      std::string(1100, 'k')};
  // Where each lands: a FAP's name, a mirroring session and a VRF are keys of maps of a line per member, the name in
  // echo/config a key of a short map and a value, in sim/process a key and a value of a short map, a tool group an
  // item of a short list.
  const std::vector<std::pair<std::string, std::vector<std::string>>> places = {
      {"echo/config", {"/word", "/greeting"}},
      {"sim/process", {"/env"}},
      {"tapagg/hwconfig", {"/toolPort/Ethernet2/toolGroup/0"}},
      {"sim/switch", {"/fap"}},
      {"mirroring/config", {"/session"}},
      {"sflow/status", {"/sflowVrfStatus"}},
  };
  std::vector<std::vector<Json>> documents;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& written = names[i];
    SCOPED_TRACE(written);
    const std::string name = YAML::Load("\"" + written + "\"").as<std::string>();
    const std::string quoted = "\"" + written + "\"";
    // A key longer than 1,024 characters must follow "?".
    const std::string key = "? " + quoted + " ";
    std::string scenario = "switch: {faps: [{name: " + (name.empty() ? "Fap0" : quoted) +
                           ", chip: BCM88690_B0, ports: Ethernet1-8}]}\nsteps:\n  - patch:\n";
    scenario += "      echo/config: {word: {" + key + ": 1}, greeting: " + quoted + "}\n";
    scenario += "      sim/process: {env: {" + key + ": " + quoted + "}}\n";
    scenario += "      tapagg/hwconfig: {toolPort: {Ethernet2: {toolGroup: [" + quoted + "]}}}\n";
    scenario += "      mirroring/config: {session: {" + key + ": {}}}\n";
    if (name.size() <= 100) {  // as long as a VRF's name may be
      scenario += "      sflow/status: {sflowVrfStatus: {" + key + ": {}}}\n";
    }
    for (const auto& place : places) {
      scenario += "  - show: " + place.first + "\n";
    }
    const Outcome outcome = run(scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    // The name is where it was set, as JSON gives it.
    std::istringstream lines(runFile("--json").out);
    std::vector<Json> json;
    for (std::string line; std::getline(lines, line);) {
      json.push_back(Json::parse(line));
    }
    ASSERT_EQ(json.size(), places.size());
    for (std::size_t place = 0; place < places.size(); ++place) {
      const Json& value = json[place]["value"];
      for (const std::string& pointer : places[place].second) {
        const Json& found = value[Json::json_pointer(pointer)];
        if (found.is_object()) {
          const bool named = found.contains(name) && found.size() == 1;
          EXPECT_TRUE(named || (pointer == "/fap" && name.empty()) ||
                      (pointer == "/sflowVrfStatus" && name.size() > 100))
              << places[place].first << pointer << ": " << found.dump();
        } else {
          EXPECT_EQ(found, name) << places[place].first << pointer;
        }
      }
      json[place] = mapOf(Json::array({Json::array({json[place]["path"], readBack(json[place]["value"])})}));
    }
    // Each reader reads the documents as JSON has them.
    std::vector<Json> yaml;
    try {
      for (const YAML::Node& document : YAML::LoadAll(outcome.out)) {
        yaml.push_back(readBack(document));
      }
    } catch (const YAML::Exception& error) {
      ADD_FAILURE() << error.what() << '\n' << outcome.out;
    }
    EXPECT_EQ(Json(yaml), Json(json));
    std::ofstream(path("out" + std::to_string(i) + ".yaml")) << outcome.out;
    documents.push_back(json);
  }
  if (std::system("python3 -c 'import yaml' 2>/dev/null") != 0) {
    GTEST_SKIP() << "no reader of YAML 1.1: tools/install-packages installs python3-yaml";
  }
  std::ofstream(path("reader.py")) << yaml11Reader;
  std::string command = "python3 reader.py";
  for (std::size_t i = 0; i < names.size(); ++i) {
    command += " out" + std::to_string(i) + ".yaml";
  }
  const Outcome read = runShell(command);
  ASSERT_EQ(read.status, 0) << read.errors;
  std::istringstream lines(read.out);
  for (const std::string& written : names) {
    SCOPED_TRACE(written);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(Json::parse(line), Json({{"documents", documents[&written - names.data()]}}));
  }
}

TEST_F(HostProgram, AFailedExpectationSaysWhatWasFound) {
  const struct {
    const char* expected;
    const char* message;
    int line = 5;
  } cases[] = {
      {"echo/status: {word: {a: 2}}", "echo/status word a: expected 2, found 1"},
      {"echo/status: {word: {a: null}}", "echo/status word a: expected null, found 1"},
      {"echo/status: {word: null}", "echo/status word: expected null, found {\"a\": 1, \"c\": 250}"},
      // A number expected in hexadecimal is shown as found in hexadecimal, with the digits in the same case.
      {"echo/status: {word: {c: 0xFB}}", "echo/status word c: expected 0xFB, found 0xFA"},
      {"echo/status: {word: {c: 0xfb}}", "echo/status word c: expected 0xfb, found 0xfa"},
      {"echo/status: {word: {b: 0}}", "echo/status word b: expected 0, found null"},
      {"echo/dir/child: {}", "echo/dir/child: expected {}, found null"},
      {"sim/process: {toggle: [A, B]}", "sim/process toggle: expected [\"A\", \"B\"], found [\"A\"]"},
      // At the line of the value that differs, or of the key whose entry is missing.
      {"echo/status:\n        word:\n          a: 1\n\n          c: 0xFB",
       "echo/status word c: expected 0xFB, found 0xFA", 9},
      {"echo/status:\n        starts: 1\n        word:\n          b: 3", "echo/status word b: expected 3, found null",
       8},
      {"sim/process:\n        toggle:\n          - B", "sim/process toggle[0]: expected B, found \"A\"", 7},
  };
  for (const auto& [expected, message, line] : cases) {
    const Outcome outcome = run(oneFap +
                                "state: {echo/config: {word: {a: 1, c: 0xFA}}, sim/process: {toggle: [A]}}\n"
                                "steps:\n  - expect:\n      " +
                                expected);
    EXPECT_EQ(outcome.status, 1) << expected;
    EXPECT_EQ(outcome.errors, "s.yaml:" + std::to_string(line) + ": " + std::string(message) + "\n");
  }
}

TEST_F(HostProgram, AnExpectationReadsItsKeysAsAPatchDoes) {
  // A patch writes an entry under a key that holds a number in hexadecimal. An expectation that names the entry the
  // same way finds it: null there fails, and what the patch wrote holds.
  const struct {
    const char* patch;
    const char* absent;
    const char* message;
    const char* present;
  } cases[] = {
      {"hardware/duve/tm/mapping: {portTmMap: {0x29: {numVoqs: 3}}}",
       "hardware/duve/tm/mapping: {portTmMap: {0x29: null}}",
       "hardware/duve/tm/mapping portTmMap 41: expected null, found {\"voq\": 0, ",
       "hardware/duve/tm/mapping: {portTmMap: {0x29: {numVoqs: 3}}}"},
      {"tapagg/cliconfig: {mvGrePolicyIdToVlanMap: {0x9: {vlan: 7}}}",
       "tapagg/cliconfig: {mvGrePolicyIdToVlanMap: {0x9: null}}",
       "tapagg/cliconfig mvGrePolicyIdToVlanMap 9: expected null, found {\"vlan\": 7}\n", ""},
      {"tapagg/cliconfig: {mvGreSwitchIdPortIdToVlanMap: {\"0x10,32\": {vlan: 1}}}",
       "tapagg/cliconfig: {mvGreSwitchIdPortIdToVlanMap: {\"16,0x20\": null}}",
       "tapagg/cliconfig mvGreSwitchIdPortIdToVlanMap 16,32: expected null, found {\"vlan\": 1}\n",
       "tapagg/cliconfig: {mvGreSwitchIdPortIdToVlanMap: {\"0x10,0x20\": {vlan: 1}}}"},
      // A set and a map of flags, as flags and as a list of keys.
      {"hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [0x11]}",
       "hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: {0x11: null}}",
       "hardware/duve/sflowAccel/sflowPPConfig sflowAccelPPEnable 17: expected null, found true\n", ""},
      {"hardware/sflowAccel/config: {slotDisabled: {0x2: true}}",
       "hardware/sflowAccel/config: {slotDisabled: {0x2: null}}",
       "hardware/sflowAccel/config slotDisabled 2: expected null, found true\n",
       "hardware/sflowAccel/config: {slotDisabled: [0x2]}"},
      // A directory's child, by the type that it has.
      {"echo/dir/c: {_type: TapAgg::CliConfig, mvGrePolicyIdToVlanMap: {0x9: {vlan: 7}}}",
       "echo/dir: {entityPtr: {c: {mvGrePolicyIdToVlanMap: {0x9: null}}}}",
       "echo/dir entityPtr c mvGrePolicyIdToVlanMap 9: expected null, found {\"vlan\": 7}\n", ""},
      // A chip entry's key.
      {"sim/chip/Fap0/SnifActionTable: {\"0,1,0x1\": {destination: 5}}",
       "sim/chip/Fap0/SnifActionTable: {\"0,1,0x1\": null}",
       "sim/chip/Fap0/SnifActionTable 0,1,1: expected null, found {\"destination\": 5, ", ""},
  };
  for (const auto& [patch, absent, message, present] : cases) {
    SCOPED_TRACE(patch);
    const std::string steps = oneFap + "steps:\n  - patch: {" + patch + "}\n  - expect: {";
    // Only the agent's plug-in describes the chips' tables.
    const char* plugin = std::string_view(patch).starts_with("sim/chip/") ? realPlugin : echoPlugin;
    const Outcome outcome = run(steps + absent + "}\n", "", plugin);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.errors.starts_with("s.yaml:4: " + std::string(message))) << outcome.errors;
    if (*present) {
      const Outcome held = run(steps + present + "}\n", "", plugin);
      EXPECT_EQ(held.status, 0) << held.errors;
    }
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
  const auto noSlot = [](const std::string& name) {
    return "there is no slot '" + name +
           "'; a FAP's slot is Linecard1 to Linecard65535, the number without leading zeros\n";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"", "1: the scenario is empty"},
      {"steps: []", "1: 'switch' is missing"},
      {"a: 1\n b: [", "2: illegal map value"},
      {"a: &a [*a]", "1: a value is nested more than 64 levels deep\n"},
      {"a: " + std::string(1000, '[') + std::string(1000, ']'), "1: a value is nested more than 64 levels deep\n"},
      {oneFap + "step: []", "2: unknown key 'step'"},
      // YAML is UTF-8: a lone byte, a surrogate, an overlong form, a sequence cut short.
      {steps + "show: echo/\xFF", "4: the byte 0xFF is not UTF-8, and YAML is\n"},
      {"# \xED\xA0\x80\n" + oneFap, "1: the byte 0xED is not UTF-8, and YAML is\n"},
      {oneFap + "\nstate: {echo/config: {greeting: \xC0\xAF}}", "3: the byte 0xC0 is not UTF-8, and YAML is\n"},
      {steps + "show: echo/\xE2\x82", "4: the byte 0xE2 is not UTF-8, and YAML is\n"},
      {faps + "{name: B, chip: bcm88690_b0}",
       "4: there is no chip 'bcm88690_b0'; the chips are Jericho, BCM88690_B0, BCM88800_A0, BCM88850_A0, BCM88859_A2, "
       "BCM88480_A0, BCM88480_B0, BCM88860_A0, BCM88890_A0, BCM88870_A0 (names are case-sensitive)\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet5-205}",
       "4: a FAP has at most 200 ports, and this list names more\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet5-100000}",
       "4: a FAP has at most 200 ports, and this list names more\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet8-5}", "4: the range 'Ethernet8-5' runs backwards\n"},
      {faps + "{name: B, chip: Jericho, ports: \"Ethernet5,Ethernet8/1-x\"}",
       "4: 'Ethernet8/1-x' is not a range of ports such as Ethernet1-8 or Ethernet3/1-4\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet5/1-5/4}",
       "4: 'Ethernet5/1-5/4' is not a range of ports such as Ethernet1-8 or Ethernet3/1-4\n"},
      {faps + "{name: B, chip: Jericho, ports: Port-Channel1}",
       "4: 'Port-Channel1' is not an Ethernet or L3 flood port, nor a range of them\n"},
      {faps + "{name: B, chip: Jericho, ports: \"Ethernet5-6,Ethernet6\"}", "4: Ethernet6 is listed twice\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet4}", "4: Ethernet4 is on two FAPs"},
      {faps + "{name: A, chip: Jericho}", "4: there are two FAPs named 'A'"},
      {faps + "{name: B}", "4: 'chip' is missing"},
      {faps + "\n      name: ''\n      chip: Jericho", "5: a FAP's name cannot be empty\n"},
      {faps + "{name: B, chip: Jericho, clockKhz: 0}", "4: a FAP's clock cannot be 0 kHz\n"},
      {faps + "{name: B, chip: Jericho, ports: Ethernet5-8, eventor: Ethernet1}",
       "4: Ethernet1 is not one of the ports of B\n"},
      // A slot is one that the accelerator's slot ids name, each by one name; and its FAPs are listed together.
      {faps + "{name: B, chip: Jericho, slot: Supervisor}", "4: " + noSlot("Supervisor")},
      {faps + "{name: B, chip: Jericho, slot: Linecard0}", "4: " + noSlot("Linecard0")},
      {faps + "{name: B, chip: Jericho, slot: Linecard01}", "4: " + noSlot("Linecard01")},
      {faps + "{name: B, chip: Jericho, slot: Linecard65536}", "4: " + noSlot("Linecard65536")},
      {faps + "{name: B, chip: Jericho, slot: Linecard18446744073709551617}",
       "4: " + noSlot("Linecard18446744073709551617")},
      {faps + "{name: B, chip: Jericho, slot: Linecard2}\n    - {name: C, chip: Jericho}",
       "5: C is in Linecard1 apart from the slot's other FAPs, with B of Linecard2 between; list the FAPs of a slot "
       "one "
       "after the other\n"},
      {steps + "patch: {sim/switch: {fap: {B: {chip: Jericho, slot: Fabric1}}}}", "4: " + noSlot("Fabric1")},
      // So are those that a FAP takes when it comes, the lowest free: as its line, that of the FAP apart or between.
      {faps + "{name: B, chip: Jericho, slot: Linecard2}\nstate:\n  sim/switch:\n    fap:\n      C: {chip: Jericho}",
       "8: C is in Linecard1 apart from the slot's other FAPs, with B of Linecard2 between; a FAP that comes takes the "
       "lowest free FAP id\n"},
      {faps + "{name: B, chip: Jericho}\n    - {name: C, chip: Jericho}\nsteps:\n  - restart:\n      sim/switch:\n"
              "        fap:\n          B: null\n          D: {chip: Jericho, slot: Linecard2}",
       "11: C is in Linecard1 apart from the slot's other FAPs, with D of Linecard2 between; a FAP that comes takes "
       "the "
       "lowest free FAP id\n"},
      {faps + "{name: B, chip: Jericho}\n    - {name: C, chip: Jericho, slot: Linecard2}\nsteps:\n  - patch:\n"
              "      sim/switch:\n        fap:\n          A: {slot: Linecard2}",
       "10: C is in Linecard2 apart from the slot's other FAPs, with B of Linecard1 between; a FAP that comes takes "
       "the "
       "lowest free FAP id\n"},
      {steps + "sleep: 1", "4: unknown step 'sleep'"},
      {steps + "wait: -1", "4: a wait lasts from 0"},
      {steps + "command: {text: a}", "4: 'type' is missing"},
      {steps + "show: echo/nothing",
       "4: unknown path 'echo/nothing'; the nearest known are echo/config, echo/dir, echo/status\n"},
      {steps + "show: sim/tcam",
       "4: unknown path 'sim/tcam'; the nearest known are sim/tcam/..., sim/chip/..., ip/status\n"},
      {steps + "show: sim/chip/Fap0",
       "4: expected sim/chip/Fap0/<accessor class>, where a BCM88690_B0 has ExemEntry\n"},
      {steps + "show: sim/chip/Fap1/ExemEntry", "4: unknown FAP 'Fap1'; the FAPs are Fap0\n"},
      {steps + "patch: {echo/config: {word: {a: 1, a: 2}}}", "4: 'a' is given twice"},
      {steps + "patch:\n      echo/config:\n        word: {a: 256}",
       "6: expected a number from 0 to 255, found \"256\""},
      // What was found is quoted, so that an empty value or one with spaces around it shows.
      {steps + "patch: {echo/config: {word: {a: \"\"}}}", "4: expected a number from 0 to 255, found \"\"\n"},
      {steps + "patch: {echo/config: {word: {a: \" 2\"}}}", "4: expected a number from 0 to 255, found \" 2\"\n"},
      {steps + "patch: {echo/config: {word: {a: tru}}}", "4: expected a number from 0 to 255, found \"tru\"\n"},
      // A value that fills a page is cut.
      {steps + "patch: {echo/config: {word: {a: " + std::string(10000, '7') + "}}}",
       "4: expected a number from 0 to 255, found \"" + std::string(119, '7') + "... (10002 bytes)\n"},
      // A number with a type of its own gives its own limits.
      {steps + "patch: {tapagg/cliconfig: {mvGrePolicyIdToVlanMap: {9: {vlan: 70000}}}}",
       "4: expected a number from 0 to 4095, found \"70000\"\n"},
      // An id also takes the number that stands for none.
      {steps + "patch: {hardware/duve/mivo: {tapPort: {Ethernet1: {groupId: 65536}}}}",
       "4: expected a number from 0 to 65534, or 65535 for none, found \"65536\"\n"},
      // Also one that it cannot read at full width: below 0, or beyond 64 bits.
      {steps + "patch: {tapagg/cliconfig: {mvGreSwitchIdPortIdToVlanMap: {\"16,32\": {vlan: -1}}}}",
       "4: expected a number from 0 to 4095, found \"-1\"\n"},
      {steps + "patch: {tapagg/cliconfig: {mvGrePolicyIdToVlanMap: {9: {vlan: 18446744073709551616}}}}",
       "4: expected a number from 0 to 4095, found \"18446744073709551616\"\n"},
      // An enumeration takes the numbers that it names.
      {steps + "patch:\n      mirroring/config:\n        session: {s: {srcIntf: {Ethernet1: {direction: 7}}}}",
       "6: expected one of 0 (both), 1 (rx), 2 (tx), found \"7\"\n"},
      {steps + "patch: {postcardtelemetry/samplePolicies/input/cli: {pmapType: {pmap: {p1: {aclType: 7}}}}}",
       "4: expected one of 0 (aclTypeIpv4), 1 (aclTypeIpv6), 2 (aclTypeMac), found \"7\"\n"},
      {steps + "restart: {echo/config: {words: {}}}", "4: Echo::Words has no attribute 'words'"},
      {steps + "patch: {sflow/status: {sflowVrfStatus: {? " + std::string(1100, 'v') + " : {}}}}",
       "4: a VRF name holds at most 100 bytes, and this one holds 1100\n"},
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

TEST_F(HostProgram, AnExpectationThatEveryValueMatchesIsRefusedAtItsLine) {
  // `{}` checks that something is there where it may be missing: an entry of a collection, an item of a list, a
  // directory's child. Elsewhere it matches every value, and so does a map that holds only such `{}`s.
  const std::pair<const char*, bool> cases[] = {
      {"echo/status: {}", false},
      {"echo/status: {word: {}}", false},
      {"echo/dir: {entityPtr: {child: {_type: Echo::Words, word: {}}}}", false},
      {"sim/multicast: {group: {}, hold: false}", false},
      {"sim/tcam/Fap0: {entry: [{qualifier: {261: 1}, action: {}}]}", false},
      {"sim/chip/Fap0/ExemEntry: {}", false},
      // A value without a type of its own cannot tell an entry from a field.
      {"sim/agent: {sflowAccel: {lagMapping: {lagToProfile: {}}}}", false},
      // Nor does one that stands for a single value: a plain attribute, a field of a list's item, a chip entry's field,
      // a member of a set or of a map of flags.
      {"echo/status: {greeting: {}}", false},
      {"sim/tcam/Fap0: {entry: [{bank: {}}]}", false},
      {"sim/chip/Fap0/ExemEntry: {\"0,1,2\": {appId: {}}}", false},
      {"hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: [1, {}]}", false},
      {"hardware/duve/sflowAccel/sflowPPConfig: {sflowAccelPPEnable: {1: {}}}", false},
      {"sim/process: {toggle: [{}]}", false},
      {"sim/multicast: {group: {1: {}}}", true},
      {"sim/tcam/Fap0: {entry: [{}]}", true},
      {"sim/chip/Fap0/ExemEntry: {\"0,1,2\": {}}", true},
      {"echo/dir: {entityPtr: {child: {}}}", true},
      {"echo/dir/child: {}", true},
      {"sim/agent: {sflowAccel: {lagMapping: [{}]}}", true},
  };
  for (const auto& [expected, checks] : cases) {
    SCOPED_TRACE(expected);
    const Outcome outcome = run(oneFap + "steps:\n  - show: echo/status\n  - expect:\n      " + expected);
    // Each names what the echo agent does not make, so that an expectation that plays fails.
    EXPECT_EQ(outcome.status, checks ? 1 : 2) << outcome.errors;
    if (!checks) {
      EXPECT_EQ(outcome.errors,
                "s.yaml:5: {} here matches every value, so it checks nothing: write null for nothing there, or name "
                "the entries or values that must be there\n");
      EXPECT_EQ(outcome.out, "");
    }
  }
}

TEST_F(HostProgram, AMessageQuotesWhatWasWrittenWithItsControlCharactersEscaped) {
  // Written in YAML's escapes. A message reaches a terminal as text, whole, past a NUL.
  const std::string steps = oneFap + "steps:\n  - ";
  const struct {
    std::string scenario;
    int status;
    std::string message;
  } cases[] = {
      {steps + R"(show: "sim/chip/\e]0;title\a\e[2J\r\0x/ExemEntry")", 2,
       R"(3: unknown FAP '\x1B]0;title\a\x1B[2J\r\0x'; the FAPs are Fap0)"},
      {R"(switch: {faps: [{name: "\e[31m", chip: BCM88690_B0, ports: Ethernet1-8}]})"
       "\nsteps: [show: sim/chip/Nope/ExemEntry]",
       2, R"(2: unknown FAP 'Nope'; the FAPs are \x1B[31m)"},
      {steps + R"(show: "echo/\u009B\x7F\\")", 2,
       R"(3: unknown path 'echo/\u009B\x7F\\'; the nearest known are echo/config, echo/dir, echo/status)"},
      {oneFap + R"("st\tate": {})", 2, R"(2: unknown key 'st\tate')"},
      {steps + R"("wa\bit": 1)", 2, R"(3: unknown step 'wa\bit')"},
      {R"(switch: {faps: [{name: "\e\v", chip: Jericho, ports: Ethernet1-4, eventor: Ethernet5}]})", 2,
       R"(1: Ethernet5 is not one of the ports of \x1B\v)"},
      {steps + R"(expect: {echo/status: {word: {"\r\n": 1}}})", 1,
       R"(3: echo/status word \r\n: expected 1, found null)"},
      {steps + R"(expect: {echo/status: {greeting: "\f\x01"}})", 1,
       R"(3: echo/status greeting: expected \f\x01, found "")"},
      // The separators, the byte-order mark and the noncharacters of the plane's end, which a terminal may show as a
      // line break or as nothing.
      {steps + R"(show: "echo/\u2028\u2029\uFEFF\uFFFE\uFFFF")", 2,
       R"(3: unknown path 'echo/\u2028\u2029\uFEFF\uFFFE\uFFFF'; the nearest known are echo/status, echo/config, echo/dir)"},
      // Text is shown between its quotes and escaped once, as everywhere else.
      {steps + R"(patch: {sim/process: {yield: "\e[2J\\"}})", 2, R"(3: "\x1B[2J\\" is not a valid value here)"},
      {steps + R"(patch: {sim/process: {yield: "Z\\q\""}})", 2, R"(3: "Z\\q\"" is not a valid value here)"},
      {steps + R"(patch: {echo/config: {word: [{"a\"": "\"\\"}]}})", 2,
       R"(3: expected a map, found [{"a\"": "\"\\"}])"},
      {steps + R"(patch: {echo/config: {word: ["\r"]}})", 2, R"(3: expected a map, found ["\r"])"},
      // A long one is cut, then escaped.
      {oneFap + R"("\e)" + std::string(129, 'k') + "\": 1", 2,
       R"(2: unknown key '\x1B)" + std::string(119, 'k') + "... (130 bytes)'"},
  };
  for (const auto& [scenario, status, message] : cases) {
    const Outcome outcome = run(scenario);
    EXPECT_EQ(outcome.status, status) << message;
    EXPECT_EQ(outcome.errors, "s.yaml:" + message + "\n");
  }
}

TEST_F(HostProgram, RefusesACommandLineOrAFileThatItCannotServe) {
  const auto expectRefusal = [](const Outcome& outcome, const std::string& message) {
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_EQ(outcome.errors, message);
    EXPECT_EQ(outcome.out, "");
  };
  // A file without end is refused once it is longer than any scenario may be.
  std::filesystem::create_symlink("/dev/zero", path("s.yaml"));
  expectRefusal(runFile(""), "s.yaml:1: a scenario holds at most 4 MiB, and this file is larger\n");
  std::filesystem::remove(path("s.yaml"));
  const std::string comment(4 << 20, '#');
  expectRefusal(run(oneFap + comment), "s.yaml:1: a scenario holds at most 4 MiB, and this file is larger\n");

  // Refused when it is sent, for the agent tells which types it answers only once it runs.
  const Outcome command = run(oneFap + "steps:\n  - wait: 1\n  - command: {type: ech, text: o}\n  - show: echo/status");
  EXPECT_EQ(command.status, 2);
  EXPECT_EQ(command.errors,
            "s.yaml:4: the agent answers no command of type 'ech'; it answers 'echo', 'flood', 'hang', 'latin1'\n");
  EXPECT_EQ(command.out, "");

  expectRefusal(runCommand("runs s.yaml"), "duve-host: there is no subcommand 'runs'; the one subcommand is 'run'\n");
  // Standard output carries what the steps print.
  expectRefusal(run(oneFap, "--pcap -"), "duve-host: --pcap takes the name of a file to write, not '-'\n");
  expectRefusal(run(oneFap, "--pcap ''"), "duve-host: --pcap takes the name of a file to write, not ''\n");
  expectRefusal(run(oneFap, "--trace \"$(printf 'a\\033[2J\\r')\""),
                "duve-host: --trace takes FACILITY/LEVELS, not 'a\\x1B[2J\\r'\n");
  EXPECT_EQ(written("-"), std::nullopt);
}

TEST_F(HostProgram, TheReadmesFailedExpectationIsWhatTheProgramPrints) {
  // The README changes the first expected destination of the example to the LAG's next number, and shows the line.
  std::string example = sourceFile("examples/mirror-to-lag.yaml");
  const std::string expected = "destination: 0xD8000";
  const auto at = example.find(expected);
  ASSERT_NE(at, std::string::npos);
  example.replace(at, expected.size(), "destination: 0xD8001");
  std::filesystem::create_directory(path("examples"));
  std::ofstream(path("examples/mirror-to-lag.yaml")) << example;
  const std::string readme = sourceFile("README.md");
  const auto line = readme.find("\nexamples/mirror-to-lag.yaml:");
  ASSERT_NE(line, std::string::npos);
  const Outcome outcome = runCommand("run examples/mirror-to-lag.yaml");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, readme.substr(line + 1, readme.find('\n', line + 1) - line));
}

TEST_F(HostProgram, EveryPathThatTheDocsGiveIsOneThatShowTakes) {
  // The paths in backquotes, on the switch of the docs' examples. Neither a pattern (sim/tcam/<FAP>) nor a shortened
  // path (.../DuveMivoTermCtx) matches; a file of the repository or of its builds, which a build of another preset
  // may not have made, or a device is no path of the database. The performance notes name benchmarks.
  const std::regex quotedPath(R"(`(/?[A-Za-z][\w-]*(/[\w.-]+)+)`)");
  std::string steps;
  for (const char* document : {"README.md", "docs/architecture.md", "docs/scenarios.md"}) {
    const std::string text = sourceFile(document);
    for (std::sregex_iterator match(text.begin(), text.end(), quotedPath), end; match != end; ++match) {
      const std::string found = (*match)[1];
      const std::string file = found.starts_with('/') ? found : SOURCE_DIR "/" + found;
      if (found.find("...") == std::string::npos && !found.starts_with("build/") && !std::filesystem::exists(file)) {
        steps += "  - show: " + found + "\n";
      }
    }
  }
  ASSERT_GT(steps.size(), 1000U);
  const Outcome outcome =
      run("switch:\n  faps:\n    - {name: Fap0, chip: BCM88690_B0, ports: Ethernet1-8}\n"
          "    - {name: Fap1, chip: BCM88690_B0, ports: Ethernet9-16}\nsteps:\n" +
              steps,
          "", realPlugin);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "");
}

TEST_F(HostProgram, RefusesAChipPathWithTheAccessorClassesOfTheFapsChip) {
  const std::string steps = oneFap + "steps:\n  - show: ";
  for (const char* path : {"sim/chip/Fap0", "sim/chip/Fap0/TxMirrorProfile"}) {
    const Outcome outcome = run(steps + path, "", realPlugin);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.errors.starts_with("s.yaml:3: ")) << outcome.errors;
    // All of them, from the one that every chip has, in the order of their names.
    EXPECT_NE(outcome.errors.find(" a BCM88690_B0 has ExemEntry, CdmacRsvMask, CdmacRxMaxSize, "), std::string::npos)
        << outcome.errors;
    EXPECT_TRUE(outcome.errors.ends_with(", TxLlMirrorProfile, TxMirrorAction, TxMirrorProfileMapping\n"))
        << outcome.errors;
  }
  const Outcome outcome = run(oneFap + "steps:\n  - command: {type: sflow, text: Fap0}", "", realPlugin);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.errors,
            "s.yaml:3: the agent answers no command of type 'sflow'; it answers 'DuveMivo::', 'tapagg'\n");
}

TEST_F(HostProgram, WritesTheEventorDatagramsAsACaptureOnceTheStepsHaveRun) {
  // A place where nothing can be written is refused before the first step, whether it cannot be opened or takes no
  // byte once it is; a bad scenario before the file is made.
  for (const std::string place : {"none/out.pcap", "/dev/full"}) {
    const Outcome outcome = run(oneFap + "steps:\n  - show: echo/status\n", "--pcap " + place);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, place + ": cannot write this file\n");
    EXPECT_EQ(outcome.out, "");
  }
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
  const Outcome played = run(scenario + "1}}", "--pcap out.pcap");
  EXPECT_EQ(played.status, 0);
  EXPECT_EQ(played.errors,
            "out.pcap: no Eventor engine is programmed to send a datagram: the capture holds no frames\n");
  EXPECT_EQ(written("out.pcap"), emptyCapture);
  const auto output = tshark(path("out.pcap"), "-T fields -e frame.number");
  if (!output) {
    GTEST_SKIP() << tsharkMissing;
  }
  EXPECT_EQ(*output, "");
}

}  // namespace
