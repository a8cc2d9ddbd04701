#pragma once

#include "DuveMivo/multicast/IntfIdList.h"
#include "platform/entities/VaveZirUze.h"

namespace Hardware::Duve::Mivo {

class TapAggUtils;
class ToolGroupComponent;

/// Which of a tool group's traffic a component carries.
enum ToolGroupComponentType : U8 {
  /// All of it, while egress truncation is not in use.
  compTypeRegular = 0,
  /// That to the tool ports which truncate on egress.
  compTypeEgressTruncation = 1,
  /// That to the other tool ports, while egress truncation is in use.
  compTypeNotEgressTruncation = 2,
};

const char* enumName(ToolGroupComponentType type);
/// By number or by name. Throws `Qel::RangeException` for anything else.
ToolGroupComponentType ToolGroupComponentTypeInstance(unsigned value);
ToolGroupComponentType ToolGroupComponentTypeInstance(std::string_view name);

/// A TAP group on a system in mode Jericho: the ports that receive its traffic, the egress settings of its destination,
/// and the multicast components that carry the traffic. Its name is its entity name.
class ToolGroup : public Qel::Entity {
 public:
  ToolGroup(Pelto::String name, VaveZirUze::GroupId groupId) : Entity(std::move(name)), groupId_(groupId) {}

  static Pelto::Ptr<ToolGroup> ToolGroupIs(Pelto::String name, VaveZirUze::GroupId groupId) {
    return std::make_shared<ToolGroup>(std::move(name), groupId);
  }

  VaveZirUze::GroupId groupId() const { return groupId_; }

  /// At most one component of each type, read as `component(type)`; two types may hold the same component. Only the
  /// component manager writes it.
  Qel::Map<ToolGroupComponentType, Pelto::Ptr<ToolGroupComponent>> component;
  /// A null component removes the type's entry.
  void componentIs(ToolGroupComponentType type, Pelto::Ptr<ToolGroupComponent> comp);
  /// Answers the component removed, or null.
  Pelto::Ptr<ToolGroupComponent> componentDel(ToolGroupComponentType type);
  void componentDelAll() { component.delAll(); }

  QEL_ATTR(Bridging::IdentityTuple, idTag);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  QEL_ATTR(Bridging::Input::TapHeaderRemove, tapHeaderRemove);

  /// The tool ports that are no LAGs. Every writer stores true.
  Qel::Map<Vorin::IntfId, bool> toolPort;
  void toolPortIs(Vorin::IntfId intf, bool value) { toolPort.is(intf, value); }
  /// Answers the value removed; false if the port was absent.
  bool toolPortDel(Vorin::IntfId intf);
  void toolPortDelAll() { toolPort.delAll(); }

  /// A LAG is in at most one of these two, with the member that stands for it, or with itself while it has none.
  Qel::Map<Vorin::IntfId, Vorin::IntfId> hwLag;
  Qel::Map<Vorin::IntfId, Vorin::IntfId> swLag;
  void hwLagIs(Vorin::IntfId lag, Vorin::IntfId member) { hwLag.is(lag, member); }
  void swLagIs(Vorin::IntfId lag, Vorin::IntfId member) { swLag.is(lag, member); }
  /// Answer the member removed; the empty interface if the LAG was absent.
  Vorin::IntfId hwLagDel(Vorin::IntfId lag);
  Vorin::IntfId swLagDel(Vorin::IntfId lag);
  void hwLagDelAll() { hwLag.delAll(); }
  void swLagDelAll() { swLag.delAll(); }

  /// The most members for which a component may use ingress replication; 0 means the system's limit.
  QEL_ATTR(U32, ingressReplicationMaxMembers);

  /// The ports that the group's components are built from: the tool ports whose system port is known, and the LAGs
  /// that have a member (as LAGs, not as their members). A new list, the caller's.
  Pelto::Ptr<IntfIdList> memberListForComp(const TapAggUtils& utils) const;
  /// The same, with the LAGs that have no member.
  Pelto::Ptr<IntfIdList> memberListAll(const TapAggUtils& utils) const;

 private:
  Pelto::Ptr<IntfIdList> memberList(const TapAggUtils& utils, bool all) const;

  const VaveZirUze::GroupId groupId_;
};

inline Pelto::Ptr<ToolGroup> toolGroupFactory(Pelto::String name, VaveZirUze::GroupId groupId) {
  return ToolGroup::ToolGroupIs(std::move(name), groupId);
}

}  // namespace Hardware::Duve::Mivo
