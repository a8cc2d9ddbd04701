#pragma once

#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/entities/NoxTapAgg.h"

namespace Hardware::Duve::Mivo {

struct GroupNameKeyPair {
  Pelto::String groupName{};
  Nox::NoxTapAgg::ComponentKey component{};

  QEL_FIELDS(groupName, component);
  auto operator<=>(const GroupNameKeyPair&) const = default;
  explicit operator bool() const { return *this != GroupNameKeyPair{}; }
};

/// One tool port within one group.
struct GroupIdToolPortPair {
  Vorin::IntfId toolPort{};
  VaveZirUze::GroupId groupId{0};

  QEL_FIELDS(toolPort, groupId);
  auto operator<=>(const GroupIdToolPortPair&) const = default;
  explicit operator bool() const { return *this != GroupIdToolPortPair{}; }
};

/// The members of one multicast request, each with the id of the TAP group that it serves. A shorter list orders first.
struct PortVlanList {
  std::map<MrouteLib::PortVlan, U16> portVlan{};

  QEL_FIELDS(portVlan);
  bool operator==(const PortVlanList&) const = default;
  std::strong_ordering operator<=>(const PortVlanList& other) const;
  explicit operator bool() const { return !portVlan.empty(); }

  void portVlanIs(const MrouteLib::PortVlan& member, U16 value) { portVlan.insert_or_assign(member, value); }
  /// Answers the value removed; 0 if there was none.
  U16 portVlanDel(const MrouteLib::PortVlan& member);
  void portVlanDelAll() { portVlan.clear(); }
};

/// A set of component keys. A shorter list orders first.
struct ComponentKeyList {
  std::set<Nox::NoxTapAgg::ComponentKey> key{};

  QEL_FIELDS(key);
  bool operator==(const ComponentKeyList&) const = default;
  std::weak_ordering operator<=>(const ComponentKeyList& other) const;
  explicit operator bool() const { return !key.empty(); }

  bool keyHas(const Nox::NoxTapAgg::ComponentKey& componentKey) const { return key.contains(componentKey); }
  void keyIs(const Nox::NoxTapAgg::ComponentKey& componentKey) { key.insert(componentKey); }
  bool keyDel(const Nox::NoxTapAgg::ComponentKey& componentKey) { return key.erase(componentKey) != 0; }
  void keyDelAll() { key.clear(); }
};

/// The tap ports whose traffic follows one group.
struct TapPortListByGroup : Qel::Entity {
  QEL_ENTITY(TapPortListByGroup);
  QEL_KEY(VaveZirUze::GroupId, groupId);
  QEL_SET(Vorin::IntfId, tapPort);
};

/// The tap ports that one policy is applied to.
struct TapPortListByPolicy : Qel::Entity {
  QEL_ENTITY(TapPortListByPolicy);
  QEL_KEY(Pelto::String, policyName);
  QEL_SET(Vorin::IntfId, tapPort);
};

/// Written by the forwarding machine, read by the query helper.
struct GroupComponentMap : Qel::Entity {
  QEL_ENTITY(GroupComponentMap);
  QEL_ENTITIES(Pelto::String, TapPortListByPolicy, policySource);
};

}  // namespace Hardware::Duve::Mivo
