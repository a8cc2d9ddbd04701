#pragma once

#include <iosfwd>

#include "host/Scenario.h"
#include "sim/Switch.h"

namespace Host {

struct PlayOptions {
  Pelto::String agentType = Sim::duveMivoAgentType;
  bool json = false;
  /// Where to write, once the steps have run, the datagrams that the Eventor engines are programmed to send; none if
  /// empty.
  Pelto::String pcap;
};

/// An `expect` step that does not hold.
class ExpectationFailed : public Qel::ValueError {
 public:
  using ValueError::ValueError;
};

/// Plays steps on a switch and prints what they show.
class Player {
 public:
  Player(Sim::Switch& sw, std::ostream& out, PlayOptions options) : sw_(sw), out_(out), options_(std::move(options)) {}

  /// Applies the state that the agent finds, and starts it.
  void start(const Scenario::Patch& state);
  /// Performs the step and settles. Throws `ExpectationFailed`.
  void play(const Scenario::Step& step);

 private:
  void perform(const Scenario::Patch& step);
  void perform(const Scenario::Wait& step);
  void perform(const Scenario::Command& step);
  void perform(const Scenario::Restart& step);
  void perform(const Scenario::Show& step);
  void perform(const Scenario::Expect& step);

  Sim::Switch& sw_;
  std::ostream& out_;
  PlayOptions options_;
};

/// Tries every path and value of the scenario on a spare switch without an agent. Throws `Qel::ValueError`.
void check(const Scenario& scenario);

enum ExitStatus { exitSuccess = 0, exitExpectationFailed = 1, exitBadInput = 2 };

/// Reads, checks and plays a scenario file, and reports what goes wrong to `errors` as "FILE:LINE: what".
ExitStatus runScenarioFile(const Pelto::String& file, const PlayOptions& options, std::ostream& out,
                           std::ostream& errors);

}  // namespace Host
