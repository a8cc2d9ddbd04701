#include "platform/entities/NoxTapAgg.h"

#include "platform/framework/Reflection.h"

namespace Nox::NoxTapAgg {
namespace {

template <class T>
Pelto::String ifSet(std::string_view name, const T& value) {
  return value == T{} ? Pelto::String() : Qel::format(" {}={}", name, value);
}

Pelto::String describe(const DestinationNames& destination, Bridging::IdentityTuple identityTag,
                       const Vorin::EthAddrTuple& macAddress, Bridging::Dot1qStrip dot1qStrip) {
  Pelto::String text;
  for (const Pelto::String& name : destination) {
    text += (text.empty() ? "" : "+") + name;
  }
  return text + ifSet("identityTag", identityTag) + ifSet("macAddress", macAddress) + ifSet("dot1qStrip", dot1qStrip);
}

}  // namespace

QEL_DEFINE(Component);
QEL_DEFINE(TapGreStripTunnelMap);
QEL_DEFINE(ComponentDestinationKeyCollection);
QEL_DEFINE(TapPortProperties);
QEL_DEFINE(ToolPortProperties);
QEL_DEFINE(ToolGroupPortMap);
QEL_DEFINE(ToolPortGroupMap);
QEL_DEFINE(ForwardingInformation);
QEL_DEFINE(ComponentStatus);

DestinationNames ComponentKey::allDestinations() const {
  DestinationNames names = destination;
  for (const auto& [name, properties] : actionSetProperties) {
    names.insert(properties.destination.begin(), properties.destination.end());
  }
  return names;
}

Pelto::String ComponentKey::stringValue() const {
  Pelto::String text = describe(destination, identityTag, macAddress, dot1qStrip);
  for (const auto& [name, set] : actionSetProperties) {
    text += Qel::format("{}{}({})", text.empty() ? "" : " ", name,
                        describe(set.destination, set.identityTag, set.macAddress, set.removeVlans));
  }
  return text;
}

std::optional<ComponentKey> ComponentKey::parse(std::string_view text) {
  if (text.find_first_of(" (") != text.npos) {
    return std::nullopt;
  }
  ComponentKey key;
  while (!text.empty()) {
    const std::string_view name = text.substr(0, text.find('+'));
    key.destination.emplace(name);
    text.remove_prefix(std::min(name.size() + 1, text.size()));
  }
  return key;
}

}  // namespace Nox::NoxTapAgg
