#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include "host/Player.h"
#include "platform/framework/Trace.h"

/// For tests of components that need no switch: an event loop and an agent process.
class ProcessTest : public testing::Test {
 protected:
  Ruk::EventLoop loop;
  AgentBase::Process process;
};

/// A simulated switch that a test drives in the words of a scenario, for what a scenario file cannot say: a table of
/// cases, a command's answer, a component run by itself.
class TestSwitch : public Sim::Switch {
 public:
  /// `faps` is a scenario's `switch.faps`, in YAML.
  explicit TestSwitch(const std::string& faps);

  /// Applies a patch and starts the agent. For a process without one, call `startAgent("")` instead.
  void start(const std::string& state = "{}");
  /// Plays a YAML list of steps. An `expect` that does not hold fails the test.
  void play(const std::string& steps);
  void patch(const std::string& changes) { playOne("patch", changes); }
  void expect(const std::string& expected) { playOne("expect", expected); }
  void restart(const std::string& whileDown = "{}") { playOne("restart", whileDown); }
  void wait(Qel::Seconds duration) { loop().advance(duration); }

  Qel::Value read(const std::string& path) { return inspector().read(path); }

 private:
  void playOne(const std::string& kind, const std::string& body);
  void playStep(const Host::Scenario::Step& step);

  std::ostringstream output_;
  Host::Player player_{*this, output_, {}};
};

/// Collects the text of the trace records of "FACILITY/LEVELS" while it lives.
class TraceCapture {
 public:
  explicit TraceCapture(std::string_view setting);
  ~TraceCapture();

  /// How many records hold `text`.
  std::size_t count(std::string_view text) const;

  std::vector<std::string> records;
};

namespace Vorin {

inline void PrintTo(IntfId intf, std::ostream* out) { *out << intf.stringValue(); }

}  // namespace Vorin
