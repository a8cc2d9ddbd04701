/*
 * Turns YAML text into scenario steps and plays them on a simulated switch, where an expectation
 * that does not hold becomes a test failure. A separate scoped capture collects trace text.
 */
#include "tests/support/Fixtures.h"

#include <algorithm>

#include "host/Yaml.h"

namespace {

// Wraps the body as a list element of `play` is written: kind "patch" with body "{}" parses as
// {patch: {}}.
Host::Scenario::Step stepOf(const std::string& kind, const std::string& body) {
  return Host::Scenario::parseStep(Qel::Value::map({{kind, Host::parseYaml(body)}}));
}

}  // namespace

TestSwitch::TestSwitch(const std::string& faps)
    : Switch(Host::Scenario::parseSwitch(Qel::Value::map({{"faps", Host::parseYaml(faps)}}))) {}

void TestSwitch::start(const std::string& state) {
  player_.start(std::get<Host::Scenario::Patch>(stepOf("patch", state)));
}

void TestSwitch::play(const std::string& steps) {
  const Qel::Value list = Host::parseYaml(steps);
  for (const Qel::Value& step : list.asList()) {
    playStep(Host::Scenario::parseStep(step));
  }
}

void TestSwitch::playOne(const std::string& kind, const std::string& body) { playStep(stepOf(kind, body)); }

void TestSwitch::playStep(const Host::Scenario::Step& step) {
  // A misspelt name would otherwise satisfy an expectation of null.
  if (const auto* expectation = std::get_if<Host::Scenario::Expect>(&step)) {
    for (const auto& [path, expected] : expectation->expected) {
      inspector().checkExpectation(path, expected);
    }
  }
  try {
    player_.play(step);
  } catch (const Host::ExpectationFailed& failure) {
    // Records the failure without ending the test, so the steps after it still play; other
    // exceptions pass through.
    ADD_FAILURE() << "line " << failure.line() << ": " << failure.what();
  }
}

TraceCapture::TraceCapture(std::string_view setting) {
  EXPECT_TRUE(Qel::traceSettingIs(setting));
  Qel::traceSinkIs([this](const Qel::TraceRecord& record) { records.emplace_back(record.text); });
}

// The sink holds `this`, so it must go before `records` does.
TraceCapture::~TraceCapture() {
  Qel::traceSinkIs({});
  Qel::traceSettingDelAll();
}

// A record counts once, however often it holds `text`.
std::size_t TraceCapture::count(std::string_view text) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      records, [&](const std::string& record) { return record.find(text) != std::string::npos; }));
}
