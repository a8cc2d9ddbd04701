#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/HardwareSnapshot.h"

// A cold start as the judge of what a switch holds after some history: a fresh switch of the same FAPs, given the same
// inputs, started and settled, must hold what the switch holds, but for what a start may number otherwise.

/// Everything of the switch that the agent decides: the hardware (`hardwareSnapshot`, with each TCAM entry and each
/// share's masks by leaf), every record that the agent publishes and every answer of a peer to its requests, each
/// leaf under a place of its own (a multicast answer's request id as whether it answers its request's last change, a
/// TCAM grant's banks by how many), and what each FAP's Eventor engine is programmed to send.
HardwareSnapshot wholeSwitchSnapshot(TestSwitch& sw);

/// Each leaf of `value` into `snapshot`, under `place` and the keys that lead to it. An empty map or list is no leaf:
/// a start that never made a collection and a run that emptied it hold the same.
void addLeaves(HardwareSnapshot& snapshot, const std::string& place, const Qel::Value& value);

/// The patch that makes `have` hold `want`: what `want` holds, and null for each member that only `have` holds.
Qel::Value patchToward(const Qel::Value& have, const Qel::Value& want);

/// Makes the entity at `path` of `to` hold what `want` says, by one patch.
void makeHold(TestSwitch& to, const std::string& path, const Qel::Value& want);

/// Where a start may give out a number of its own. Each pattern names places element by element (a snapshot's place
/// is its path and keys joined by " > "): "*" is any element, "a*" any that begins with "a", "#" an element that is
/// such a number, "K,#" one whose last part is and whose other parts are K ("a,b,#": a key of three parts that begins
/// with a and b), "*,#" one whose last part is, and a last element "=#" says that the leaf holds one.
struct NumberSpace {
  std::string name;
  std::vector<std::string> patterns;
};

/// Renames in `snapshot` each number of each space one to one, so that the same number in two places stays the same
/// number in both, by where it stands and not by its value: two snapshots that differ only in how they number things
/// are the same once renamed. A leaf holds one number at most: the first space whose pattern names it. All ones of
/// 16 or 32 bits says that there is none, and is no number.
/// With `masked`, each number of a space is only its space's name, and the result counts each place with what it holds:
/// where two snapshots differ so, they differ whatever the numbering.
HardwareSnapshot renumbered(const HardwareSnapshot& snapshot, const std::vector<NumberSpace>& spaces,
                            bool masked = false);
