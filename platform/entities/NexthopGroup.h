#pragma once

#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Routing::NexthopGroup {

/// What a nexthop group encapsulates in; only GRE and MvGre groups serve TAP aggregation.
enum class NexthopGroupType : U8 {
  nexthopGroupTypeNone = 0,
  ip = 1,
  gre = 2,
  mpls = 3,
  mplsOverGre = 4,
  ipInIp = 5,
  vxlan = 6,
  mvgre = 10,
};

Pelto::String enumName(NexthopGroupType type);

}  // namespace Routing::NexthopGroup

namespace Nox {

/// The forwarding entry of a nexthop group, as the hardware abstraction layer numbers it.
using NexthopIndex = U32;

/// One way out of a nexthop group: the next hop, the port behind it and the outlif that encapsulates for it. The
/// default is no via.
struct NexthopGroupHwVia {
  static constexpr U32 invalidOutlif = 0xFFFFFFFF;

  Vorin::IpGenAddr hop;
  Vorin::IntfId l2Intf;
  U32 outlif = 0;

  QEL_FIELDS(hop, l2Intf, outlif);
  auto operator<=>(const NexthopGroupHwVia&) const = default;
};

/// The vias of one nexthop group, by their place in the group. `version` rises after any of them changes.
struct NexthopGroupHwAdj : Qel::Entity {
  QEL_ENTITY(NexthopGroupHwAdj);
  QEL_KEY(Pelto::String, name);
  QEL_ATTR(U32, version);
  QEL_MAP(U32, NexthopGroupHwVia, via);
};

/// The nexthop groups that a client asks the hardware abstraction layer to resolve, by name.
struct NexthopGroupConfig : Qel::Entity {
  QEL_ENTITY(NexthopGroupConfig);
  QEL_MAP(Pelto::String, bool, nexthopGroupRequest);
};

/// What the hardware abstraction layer has made of the requested groups, by name.
struct NexthopGroupStatus : Qel::Entity {
  QEL_ENTITY(NexthopGroupStatus);
  QEL_MAP(Pelto::String, NexthopIndex, nexthopIndex);
  QEL_ENTITIES(Pelto::String, NexthopGroupHwAdj, nexthopGroupHwAdj);
  QEL_MAP(Pelto::String, Routing::NexthopGroup::NexthopGroupType, allNexthopGroupType);
};

}  // namespace Nox
