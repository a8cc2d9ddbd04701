#pragma once

#include "platform/entities/NexthopGroup.h"
#include "platform/framework/Bitmap.h"
#include "sim/Service.h"

namespace Sim {

/// A nexthop group as the scenario defines it: what it encapsulates in (`type` is taken by every entity), and its vias
/// in their order.
struct NexthopGroupDefinition : Qel::Entity {
  QEL_ENTITY(NexthopGroupDefinition);
  QEL_ATTR(Routing::NexthopGroup::NexthopGroupType, nhgType);
  QEL_ATTR(std::vector<Nox::NexthopGroupHwVia>, via);
};

/// "sim/nexthopGroup". `capacity` counts nexthop indexes.
struct NexthopGroupState : ServiceKnobs {
  QEL_ENTITY(NexthopGroupState, ServiceKnobs);
  QEL_ENTITIES(Pelto::String, NexthopGroupDefinition, group);
};

/// The hardware abstraction layer's side of TAP nexthop groups. For each requested group that the scenario defines it
/// publishes a nexthop index, the type and an adjacency with the vias, raises the adjacency's `version` after its vias
/// change, and withdraws all three with the request. A group that is refused an index waits until there is room.
class NexthopGroupService : public Service {
 public:
  static constexpr U32 firstNexthopIndex = 1;
  static constexpr U32 lastNexthopIndex = 0xFFFF;

  explicit NexthopGroupService(Switch& sw);

 private:
  void handleChange(const Pelto::String& name);
  void serve(const Pelto::String& name);
  void withdraw(const Pelto::String& name);
  void serveAll();

  const Pelto::Ptr<const NexthopGroupState> state_;
  const Pelto::Ptr<const Nox::NexthopGroupConfig> config_;
  const Pelto::Ptr<Nox::NexthopGroupStatus> status_;
  Ruk::NumAllocator indexes_{firstNexthopIndex, lastNexthopIndex};
  std::set<Pelto::String> queued_;
};

}  // namespace Sim
