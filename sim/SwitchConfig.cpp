#include "sim/SwitchConfig.h"

#include <algorithm>
#include <set>

#include "platform/framework/Codec.h"

namespace Sim {
namespace {

/// Where the last number of a port's name begins.
std::size_t lastNumberAt(std::string_view name) { return name.find_last_not_of("0123456789") + 1; }

/// The port whose name has the next higher last number.
std::optional<Vorin::IntfId> successor(Vorin::IntfId port) {
  const Pelto::String name = port.stringValue();
  const std::size_t split = lastNumberAt(name);
  return Vorin::IntfId::parse(name.substr(0, split) + std::to_string(std::stoul(name.substr(split)) + 1));
}

bool appendRange(std::vector<Vorin::IntfId>& ports, const Pelto::String& range) {
  const std::size_t dash = range.find('-');
  const Pelto::String firstName = range.substr(0, dash);
  auto port = Vorin::IntfId::parse(firstName);
  const auto last = dash == Pelto::String::npos
                        ? port
                        : Vorin::IntfId::parse(firstName.substr(0, lastNumberAt(firstName)) + range.substr(dash + 1));
  while (port && (Vorin::EthIntfId::isEthIntfId(*port) || Vorin::L3FloodIntfId::isL3FloodIntfId(*port)) &&
         ports.size() < PortList::maxSize) {
    ports.push_back(*port);
    if (port == last) {
      return true;
    }
    port = successor(*port);
  }
  return false;
}

}  // namespace

std::optional<Chip> Chip::parse(std::string_view name) {
  const auto type = Hardware::chipTypeFromName(name);
  return type ? std::optional(Chip{*type}) : std::nullopt;
}

std::optional<PortList> PortList::parse(std::string_view text) {
  PortList result;
  if (text.empty()) {
    return result;
  }
  for (Pelto::String& range : Qel::splitAtCommas(text)) {
    std::erase(range, ' ');
    if (!appendRange(result.ports, range)) {
      return std::nullopt;
    }
  }
  const bool distinct = std::set(result.ports.begin(), result.ports.end()).size() == result.ports.size();
  return distinct ? std::optional(result) : std::nullopt;
}

Pelto::String PortList::stringValue() const {
  Pelto::String text;
  for (auto first = ports.begin(); first != ports.end();) {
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
