#pragma once

#include "platform/entities/VaveZirUze.h"

namespace Hardware::Duve::Mivo {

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

/// A TAP group on a system in mode Jericho: the ports that receive its traffic, the egress settings of its destination,
/// and the multicast components that carry the traffic.
class ToolGroup : public Qel::Entity {
 public:
  ToolGroup(Pelto::String name, VaveZirUze::GroupId groupId) : Entity(std::move(name)), groupId_(groupId) {}

  VaveZirUze::GroupId groupId() const { return groupId_; }

  /// Two types may hold the same component.
  QEL_MAP(ToolGroupComponentType, Pelto::Ptr<ToolGroupComponent>, component);
  QEL_ATTR(Bridging::IdentityTuple, idTag);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  QEL_ATTR(Bridging::Input::TapHeaderRemove, tapHeaderRemove);
  /// The tool ports that are no LAGs. Every writer stores true.
  QEL_MAP(Vorin::IntfId, bool, toolPort);
  /// A LAG is in at most one of these two, with the member that stands for it, or with itself while it has none.
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, hwLag);
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, swLag);
  /// The most members for which a component may use ingress replication; 0 means the system's limit.
  QEL_ATTR(U32, ingressReplicationMaxMembers);

 private:
  const VaveZirUze::GroupId groupId_;
};

}  // namespace Hardware::Duve::Mivo
