#pragma once

#include "platform/entities/SwitchIntfConfig.h"

namespace Nox::NoxTapAgg {

/// Names of tool groups and of tool ports.
using DestinationNames = std::set<Pelto::String>;

/// The group id of a component for which none was free.
inline constexpr U16 noGroupId = 0;

/// Where one action set's copy goes, and what is done to it.
struct ActionSetProperties {
  DestinationNames destination{};
  Bridging::IdentityTuple identityTag{};
  Vorin::EthAddrTuple macAddress{};
  Bridging::Dot1qStrip removeVlans{};

  QEL_FIELDS(destination, identityTag, macAddress, removeVlans);
  auto operator<=>(const ActionSetProperties&) const = default;
};

/// All that decides how a source's traffic is forwarded. Sources with equal keys share a component.
struct ComponentKey {
  DestinationNames destination{};
  /// By action-set group name.
  std::map<Pelto::String, ActionSetProperties> actionSetProperties{};
  Bridging::IdentityTuple identityTag{};
  Vorin::EthAddrTuple macAddress{};
  Bridging::Dot1qStrip dot1qStrip{};

  auto operator<=>(const ComponentKey&) const = default;

  /// Its own destinations and those of its action sets.
  DestinationNames allDestinations() const;
  /// The destinations joined by "+", then whatever else is set: "Ethernet2+tools identityTag=(10, 0)".
  Pelto::String stringValue() const;
  /// Only a key that has nothing but destinations can be read back.
  static std::optional<ComponentKey> parse(std::string_view text);
};

struct Component : Qel::Entity {
  QEL_ENTITY(Component);
  QEL_KEY(ComponentKey, key);
  QEL_ATTR(U16, groupId, noGroupId);
  /// Names of tap ports, tap LAGs and policy classes.
  QEL_SET(Pelto::String, source);
  /// Rises when the component gets its group id late.
  QEL_ATTR(U32, version);
};

struct ComponentDestinationKeyCollection : Qel::Entity {
  QEL_ENTITY(ComponentDestinationKeyCollection);
  QEL_SET(ComponentKey, componentKey);
};

struct TapPortProperties : Bridging::Input::TapSettings {
  QEL_ENTITY(TapPortProperties, Bridging::Input::TapSettings);
};

struct ToolPortProperties : Bridging::Input::ToolSettings {
  QEL_ENTITY(ToolPortProperties, Bridging::Input::ToolSettings);
};

/// The ports of a tool group. A membership is deleted, never written false.
struct ToolGroupPortMap : Qel::Entity {
  QEL_ENTITY(ToolGroupPortMap);
  QEL_MAP(Vorin::IntfId, bool, toolPort);
};

/// The groups of a tool port.
struct ToolPortGroupMap : Qel::Entity {
  QEL_ENTITY(ToolPortGroupMap);
  QEL_MAP(Pelto::String, bool, group);
};

/// The GRE tunnels that one GRE-terminating tap port or tap LAG strips.
struct TapGreStripTunnelMap : Qel::Entity {
  QEL_ENTITY(TapGreStripTunnelMap);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Bridging::Input::TapTunnelGreInfo, tapAllowedGreTunnel);
};

/// How tapped traffic is to be forwarded, whatever the chip; derived from the configuration by platform/nox.
struct ForwardingInformation : Qel::Entity {
  QEL_ENTITY(ForwardingInformation);
  QEL_ENTITIES(Vorin::IntfId, TapPortProperties, tapPort);
  QEL_ENTITIES(Vorin::IntfId, ToolPortProperties, toolPort);
  QEL_ENTITIES(Pelto::String, ToolGroupPortMap, toolGroupMap);
  QEL_ENTITIES(Vorin::IntfId, ToolPortGroupMap, toolPortMap);
  QEL_ENTITIES(ComponentKey, Component, component);
  QEL_MAP(Pelto::String, ComponentKey, componentSourceKeyMap);
  /// Lists a key under every name that it mentions, whether or not such a group or port exists.
  QEL_ENTITIES(Pelto::String, ComponentDestinationKeyCollection, componentDestinationKeyMap);
  /// An action set for which no id was free has no entry.
  QEL_MAP(Pelto::String, U16, actionSetGroupId);
  /// Exactly the tap ports and LAGs whose `greStrip` is set, with the tunnels that they allow.
  QEL_ENTITIES(Vorin::IntfId, TapGreStripTunnelMap, tapGreStripTunnelMap);
};

/// The group ids in use, which outlive the agent's process.
struct ComponentStatus : Qel::Entity {
  QEL_ENTITY(ComponentStatus);
  QEL_MAP(ComponentKey, U16, componentGroupId);
  QEL_MAP(Pelto::String, U16, actionSetGroupId);
};

}  // namespace Nox::NoxTapAgg
