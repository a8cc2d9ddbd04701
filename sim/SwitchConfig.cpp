/*
 * Turns the text of chips, port lists and slots into values and back, and words the reasons for
 * refusing a text. A port list is split at commas, each range is expanded, and the result is
 * searched for duplicates; `parse` and `whyInvalid` both go through `readPorts`, so they agree on
 * what is valid. Names are taken apart at their last run of digits, and that is the number a range
 * counts through: Ethernet3/1-4 varies the 1, not the 3.
 */
#include "sim/SwitchConfig.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <variant>

#include "platform/framework/Codec.h"

namespace Sim {
namespace {

/// Where the last number of a port's name begins.
std::size_t lastNumberAt(std::string_view name) { return name.find_last_not_of("0123456789") + 1; }

/// The port whose name has the next higher last number.
std::optional<Vorin::IntfId> successor(Vorin::IntfId port) {
  // Ethernet3/9 splits into `Ethernet3/` and 9, and gives Ethernet3/10. The name must end in a
  // digit, since `std::stoul` throws on an empty string.
  const Pelto::String name = port.stringValue();
  const std::size_t split = lastNumberAt(name);
  return Vorin::IntfId::parse(name.substr(0, split) + std::to_string(std::stoul(name.substr(split)) + 1));
}

bool isFrontPanelPort(const std::optional<Vorin::IntfId>& port) {
  return port && (Vorin::EthIntfId::isEthIntfId(*port) || Vorin::L3FloodIntfId::isL3FloodIntfId(*port));
}

std::optional<U64> lastNumberOf(std::string_view name) {
  U64 number = 0;
  // Without a final digit this is empty, which `from_chars` reports as an error, as it does a
  // number too large for U64; both give nullopt.
  const std::string_view digits = name.substr(lastNumberAt(name));
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() ? std::optional(number) : std::nullopt;
}

/// Appends the ports of "Ethernet3" or "Ethernet3/1-4"; or says why it cannot.
std::optional<Pelto::String> appendRange(std::vector<Vorin::IntfId>& ports, const Pelto::String& range) {
  const std::size_t dash = range.find('-');
  const Pelto::String firstName = range.substr(0, dash);
  auto port = Vorin::IntfId::parse(firstName);
  if (!isFrontPanelPort(port)) {
    return Qel::format("'{}' is not an Ethernet or L3 flood port, nor a range of them", Qel::excerpt(range));
  }
  // For Ethernet3/1-4 this is `Ethernet3/` plus `4`. A single port is treated as a range with
  // equal ends.
  const Pelto::String lastName =
      dash == Pelto::String::npos ? firstName : firstName.substr(0, lastNumberAt(firstName)) + range.substr(dash + 1);
  const auto first = lastNumberOf(firstName);
  const auto last = lastNumberOf(lastName);
  // Ethernet1-2/3 yields Ethernet2/3 as its last name; the stems `Ethernet` and `Ethernet2/`
  // differ, and counting up from Ethernet1 would not lead there.
  const bool oneStem = lastName.substr(0, lastNumberAt(lastName)) == firstName.substr(0, lastNumberAt(firstName));
  if (!isFrontPanelPort(Vorin::IntfId::parse(lastName)) || !first || !last || !oneStem) {
    return Qel::format("'{}' is not a range of ports such as Ethernet1-8 or Ethernet3/1-4", Qel::excerpt(range));
  }
  if (*last < *first) {
    return Qel::format("the range '{}' runs backwards", Qel::excerpt(range));
  }
  // The difference is one less than the number of ports, hence `>=`: with an empty list, 1-200
  // gives 199 and passes, while 1-201 gives 200 and is refused. Testing before the loop avoids
  // expanding a huge range, and keeps `ports.size()` within `maxSize`, so the subtraction cannot
  // wrap.
  if (*last - *first >= PortList::maxSize - ports.size()) {
    return Qel::format("a FAP has at most {} ports, and this list names more", PortList::maxSize);
  }
  // After the last port one more successor is computed, but neither pushed nor dereferenced, so it
  // need not be a valid port.
  for (U64 number = *first; number <= *last; ++number, port = successor(*port)) {
    ports.push_back(*port);
  }
  return std::nullopt;
}

/// The list, or why `text` is none.
std::variant<PortList, Pelto::String> readPorts(std::string_view text) {
  PortList result;
  if (text.empty()) {
    return result;
  }
  for (Pelto::String& range : Qel::splitAtCommas(text)) {
    std::erase(range, ' ');
    if (auto why = appendRange(result.ports, range)) {
      return *why;
    }
  }
  // The search runs over the expanded ports, so overlapping ranges such as Ethernet1-4,Ethernet3
  // are refused too.
  std::set<Vorin::IntfId> seen;
  for (const Vorin::IntfId port : result.ports) {
    if (!seen.insert(port).second) {
      return Qel::format("{} is listed twice", port);
    }
  }
  return result;
}

}  // namespace

std::optional<Chip> Chip::parse(std::string_view name) {
  const auto type = Hardware::chipTypeFromName(name);
  return type ? std::optional(Chip{*type}) : std::nullopt;
}

Pelto::String Chip::whyInvalid(std::string_view name) {
  return Qel::format("there is no chip '{}'; the chips are {} (names are case-sensitive)", Qel::excerpt(name),
                     Hardware::chipTypeNames());
}

std::optional<SlotName> SlotName::parse(std::string_view text) {
  constexpr std::string_view stem = "Linecard";
  // The length is tested before the first digit is read. Refusing a leading zero rules out
  // Linecard0, and Linecard07 as a second name for Linecard7.
  if (!text.starts_with(stem) || text.size() == stem.size() || text[stem.size()] == '0') {
    return std::nullopt;
  }
  const std::optional<U64> number = lastNumberOf(text);
  // The last number must begin right after the stem: Linecard3/1 ends in a number, but is refused.
  if (!number || lastNumberAt(text) != stem.size() || *number > std::numeric_limits<Fru::SlotId>::max()) {
    return std::nullopt;
  }
  return SlotName{static_cast<Fru::SlotId>(*number)};
}

Pelto::String SlotName::whyInvalid(std::string_view text) {
  return Qel::format(
      "there is no slot '{}'; a FAP's slot is Linecard{} to Linecard{}, the number without leading zeros",
      Qel::excerpt(text), firstId, std::numeric_limits<Fru::SlotId>::max());
}

Pelto::String SlotName::stringValue() const { return Qel::format("Linecard{}", id); }

Pelto::String apartFromSlot(std::string_view fap, std::string_view slot, std::string_view between,
                            std::string_view betweenSlot) {
  return Qel::format("{} is in {} apart from the slot's other FAPs, with {} of {} between", Qel::excerpt(fap), slot,
                     Qel::excerpt(between), betweenSlot);
}

std::optional<PortList> PortList::parse(std::string_view text) {
  auto ports = readPorts(text);
  return std::holds_alternative<PortList>(ports) ? std::optional(std::get<PortList>(std::move(ports))) : std::nullopt;
}

Pelto::String PortList::whyInvalid(std::string_view text) {
  const auto ports = readPorts(text);
  return std::holds_alternative<Pelto::String>(ports) ? std::get<Pelto::String>(ports) : "";
}

Pelto::String PortList::stringValue() const {
  Pelto::String text;
  for (auto first = ports.begin(); first != ports.end();) {
    // Finds the last port of a run of successors: Ethernet1, 2, 3 and 5 are written as
    // Ethernet1-3,Ethernet5. A run that reaches the end of the list gives `end()`, which the next
    // line pulls back to the last port.
    auto last = std::adjacent_find(first, ports.end(), [](auto port, auto next) { return successor(port) != next; });
    last = std::min(last, ports.end() - 1);
    text += (text.empty() ? "" : ",") + first->stringValue();
    if (last != first) {
      const Pelto::String name = last->stringValue();
      text += "-" + name.substr(lastNumberAt(name));
    }
    first = last + 1;
  }
  return text;
}

}  // namespace Sim
