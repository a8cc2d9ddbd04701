/*
 * Builds a `Scenario` from a parsed document and checks its form: which keys may stand where,
 * which must, and whether the FAPs of the switch agree with one another. `parse` reads the switch
 * first, then the state and the steps, and the single key of a step picks the parser of its body.
 * Paths and values in patches and expectations pass through unexamined. Errors are raised through
 * `reject` on the value at fault or on the map around it.
 */
#include "host/Scenario.h"

#include <algorithm>
#include <set>

#include "platform/framework/Codec.h"

namespace Host {
namespace {

using Qel::Value;

/// A year: simulated time is counted in nanoseconds, in 63 bits.
constexpr Qel::Seconds maxWait = 365 * 86400;

void requireKeysAmong(const Value& map, std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : map.asMap()) {
    if (std::ranges::find(known, key) == known.end()) {
      value.reject(Qel::format("unknown key '{}'", Qel::excerpt(key)));
    }
  }
}

// A key written with a null value counts as missing too. The map is what gets rejected, since an
// absent member has no line of its own.
const Value& required(const Value& map, std::string_view key) {
  const Value* member = map.find(key);
  if (!member || member->isNull()) {
    map.reject(Qel::format("'{}' is missing", key));
  }
  return *member;
}

// Takes one map or a list of maps and joins their members in the order written. A list can thus
// set one path twice: `[{a: 1}, {a: 2}]` gives two changes, first 1 and then 2.
Scenario::Patch parsePatch(const Value& value) {
  Scenario::Patch patch;
  for (const Value& map : value.isList() ? value.items : std::vector{value}) {
    std::ranges::copy(map.asMap(), std::back_inserter(patch.changes));
  }
  return patch;
}

Scenario::Wait parseWait(const Value& value) {
  const Qel::Seconds duration = value.asDouble();
  // Both ends are allowed, so 0 and 31536000 pass.
  if (duration < 0 || duration > maxWait) {
    value.reject(Qel::format("a wait lasts from 0 to {} seconds", maxWait));
  }
  return {duration};
}

Scenario::Command parseCommand(const Value& value) {
  requireKeysAmong(value, {"type", "text", "answer"});
  const Value* text = value.find("text");
  const Value* answer = value.find("answer");
  const Value& type = required(value, "type");
  // A missing text becomes empty, but a missing answer stays `nullopt`, which differs from
  // expecting an empty answer. The line is that of the answer if there is one, else that of the
  // command.
  return {type.asText(), text ? text->asText() : "", answer ? std::optional(answer->asText()) : std::nullopt,
          answer ? answer->line : value.line, type.line};
}

}  // namespace

Sim::SwitchConfig Scenario::parseSwitch(const Value& value) {
  requireKeysAmong(value, {"faps"});
  Sim::SwitchConfig config;
  std::set<Pelto::String> names;
  std::set<Vorin::IntfId> ports;
  std::set<Pelto::String> slots;
  for (const Value& item : required(value, "faps").asList()) {
    const Sim::FapConfig& fap = config.faps.emplace_back(Qel::decode<Sim::FapConfig>(item));
    // The decoded name is dropped; this runs only for the errors that decoding raises at the
    // slot's own line.
    if (const Value* slot = item.find("slot")) {
      Qel::decode<Sim::SlotName>(*slot);
    }
    required(item, "chip");
    if (!names.insert(required(item, "name").asText()).second) {
      item.reject(Qel::format("there are two FAPs named '{}'", Qel::excerpt(fap.name)));
    }
    if (fap.name.empty()) {
      item.find("name")->reject("a FAP's name cannot be empty");
    }
    if (fap.clockKhz == 0) {
      item.find("clockKhz")->reject("a FAP's clock cannot be 0 kHz");
    }
    // A default `IntfId` means that no Eventor port is set, and skips the check.
    if (fap.eventor != Vorin::IntfId() && std::ranges::find(fap.ports.ports, fap.eventor) == fap.ports.ports.end()) {
      item.find("eventor")->reject(
          Qel::format("{} is not one of the ports of {}", fap.eventor, Qel::excerpt(fap.name)));
    }
    // `ports` gathers the ports of all FAPs, so a port can appear only once in the whole switch.
    for (const Vorin::IntfId port : fap.ports.ports) {
      if (!ports.insert(port).second) {
        item.reject(Qel::format("{} is on two FAPs", port));
      }
    }
    // A slot's record holds its first FAP id and its number of FAPs, and FAPs are numbered in the order listed.
    const Sim::FapConfig* before = config.faps.size() > 1 ? &config.faps.end()[-2] : nullptr;
    // A slot seen before must also be the slot of the previous FAP: A, A, B passes, while A, B, A
    // fails at the third. `before` is null only for the first FAP, whose insertion always
    // succeeds, so it is not dereferenced then.
    if (!slots.insert(fap.slot).second && before->slot != fap.slot) {
      item.reject(Sim::apartFromSlot(fap.name, fap.slot, before->name, before->slot) +
                  "; list the FAPs of a slot one after the other");
    }
  }
  return config;
}

Scenario::Step Scenario::parseStep(const Value& value) {
  if (value.asMap().size() != 1) {
    value.reject("a step has exactly one key");
  }
  // `front` needs the size check above, as an empty map has no first member.
  const auto& [kind, body] = value.members.front();
  if (kind == "patch") {
    return parsePatch(body);
  }
  if (kind == "wait") {
    return parseWait(body);
  }
  if (kind == "command") {
    return parseCommand(body);
  }
  if (kind == "restart") {
    return Restart{parsePatch(body)};
  }
  if (kind == "show") {
    return Show{body.asText(), body.line};
  }
  if (kind == "expect") {
    return Expect{body.asMap()};
  }
  // No return follows, so this relies on `reject` throwing.
  body.reject(Qel::format("unknown step '{}'", Qel::excerpt(kind)));
}

Scenario Scenario::parse(const Value& document) {
  // `parseYaml` gives a null value for a text that holds no document.
  if (document.isNull()) {
    document.reject("the scenario is empty");
  }
  requireKeysAmong(document, {"switch", "state", "steps"});
  Scenario scenario{.hardware = parseSwitch(required(document, "switch"))};
  if (const Value* state = document.find("state")) {
    scenario.state = parsePatch(*state);
  }
  if (const Value* steps = document.find("steps")) {
    std::ranges::transform(steps->asList(), std::back_inserter(scenario.steps), parseStep);
  }
  return scenario;
}

}  // namespace Host
