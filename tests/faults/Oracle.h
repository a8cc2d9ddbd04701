#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/framework/Types.h"
#include "tests/faults/ChipDamage.h"
#include "tests/faults/Sequences.h"

class TestSwitch;

// The random test's oracles. A restart keeps what the run left, so after the settled restart the hardware and the
// peers must hold what they held before it; and a cold start is the judge of any history: after the settled restart,
// after its parity report, which writes again as run time writes, and at the end of the sequence, the whole switch
// must hold what a fresh switch of the same FAPs holds, given the same inputs and knobs and started and settled as
// long, and answer the commands alike; and right before the settled restart, what a user reads, the published records
// and the commands' answers, as the run lives with them before a restart writes them anew. Each excuses only what no
// user can meet, with its reason beside it; what the run did that a start of its final state cannot know, the oracle
// notes step by step.

namespace Faults {

class Oracle {
 public:
  explicit Oracle(const SwitchKind& kind);
  ~Oracle();

  /// Around each step of a sequence but the test's own (the settled restart and the ending); after it, also what the
  /// step's stop of the accelerator, if any, leaves of its list of the features that it leaves to software.
  void beforeStep(TestSwitch& sw, const std::string& step);
  void afterStep(TestSwitch& sw, const std::string& step);
  /// After every step, the test's own too; it also checks what the agent keeps right at run time that the
  /// comparisons with a cold start cannot see.
  void noteStep(TestSwitch& sw);

  /// The settled restart: what the switch holds once healed and settled, and after the restart (the peers with it),
  /// which must be the same but for what a restart is meant to change.
  void beforeRestart(TestSwitch& sw);
  void expectRestartKeeps(TestSwitch& sw);

  /// What a comparison with a cold start holds: the whole switch, or what a user reads of it, the published records
  /// and the commands' answers, as a run that has not restarted lives with them.
  enum class Compared { wholeSwitch, recordsAndAnswers };

  /// The switch holds what a fresh switch of its FAPs, given its inputs and knobs, holds once started and settled for
  /// `settle` seconds, the commands answer alike, and its tunnels' counts grow as the fresh switch's do once both are
  /// given the same traffic and asked. The fresh switch runs in a process of its own, which drops its copy of the run's
  /// switch first.
  void expectAsColdStart(std::unique_ptr<TestSwitch>& sw, Qel::Seconds settle, std::string_view when,
                         Compared compared = Compared::wholeSwitch);

  /// While a chip fault's spoil stands, before its report: the views of the chips answer what the chips hold, where
  /// their reads can finish (the agent active and running its operations, the coprocessor there and serving).
  void expectChipViewsAsHeld(TestSwitch& sw, std::string_view when);

  /// What a parity report's damage spoilt at places that no port holds, which the comparisons after it leave out
  /// while the chip holds it there (`exceptSpoiltPlacesOfNoPort`).
  void noteSpoiltPlaces(const std::vector<SpoiltPlace>& places);

 private:
  struct State;
  const SwitchKind& kind_;
  std::unique_ptr<State> state_;
};

}  // namespace Faults
