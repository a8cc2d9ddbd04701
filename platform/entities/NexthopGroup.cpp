#include "platform/entities/NexthopGroup.h"

#include "platform/framework/Reflection.h"

namespace Routing::NexthopGroup {

Pelto::String enumName(NexthopGroupType type) {
  switch (type) {
    case NexthopGroupType::nexthopGroupTypeNone: return "nexthopGroupTypeNone";
    case NexthopGroupType::ip: return "nexthopGroupTypeIp";
    case NexthopGroupType::gre: return "nexthopGroupTypeGre";
    case NexthopGroupType::mpls: return "nexthopGroupTypeMpls";
    case NexthopGroupType::mplsOverGre: return "nexthopGroupTypeMplsOverGre";
    case NexthopGroupType::ipInIp: return "nexthopGroupTypeIpInIp";
    case NexthopGroupType::vxlan: return "nexthopGroupTypeVxlan";
    case NexthopGroupType::mvgre: return "nexthopGroupTypeMvGre";
  }
  return Qel::format("nexthopGroupType{}", static_cast<int>(type));
}

}  // namespace Routing::NexthopGroup

namespace Nox {

QEL_DEFINE(NexthopGroupHwAdj);
QEL_DEFINE(NexthopGroupConfig);
QEL_DEFINE(NexthopGroupStatus);

}  // namespace Nox
