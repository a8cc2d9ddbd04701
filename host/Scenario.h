#pragma once

#include <variant>

#include "platform/framework/Value.h"
#include "sim/SwitchConfig.h"

namespace Host {

/// Values by path, in the order written.
using PathValues = std::vector<Qel::Value::Member>;

/// A scenario file (docs/scenarios.md).
struct Scenario {
  struct Patch {
    PathValues changes;
  };
  struct Wait {
    Qel::Seconds duration;
  };
  struct Command {
    Pelto::String type;
    Pelto::String text;
    /// What the answer must be, if given; the step then prints nothing.
    std::optional<Pelto::String> answer;
    int line;
    int typeLine;
  };
  struct Restart {
    Patch whileDown;
  };
  struct Show {
    Pelto::String path;
    int line;
  };
  struct Expect {
    PathValues expected;
  };
  using Step = std::variant<Patch, Wait, Command, Restart, Show, Expect>;

  Sim::SwitchConfig hardware;
  Patch state;
  std::vector<Step> steps;

  // These check the form, not the paths and their values. They throw `Qel::ValueError`.
  static Scenario parse(const Qel::Value& document);
  static Sim::SwitchConfig parseSwitch(const Qel::Value& value);
  static Step parseStep(const Qel::Value& value);
};

}  // namespace Host
