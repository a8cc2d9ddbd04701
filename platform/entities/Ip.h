#pragma once

#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/L2L3.h"

namespace Ip {

/// The VLAN and router MAC address through which a VRF reaches its hosts.
struct VlanEthAddr {
  Bridging::VlanId vlanId;
  Vorin::EthAddr ethAddr;

  QEL_FIELDS(vlanId, ethAddr);
  auto operator<=>(const VlanEthAddr&) const = default;
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// Per VRF, where its IPv4 hosts are reached.
  QEL_MAP(L3::VrfName, VlanEthAddr, vrfVlan);
};

}  // namespace Ip

namespace Ip6 {

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// Per VRF, where its IPv6 hosts are reached.
  QEL_MAP(L3::VrfName, Ip::VlanEthAddr, vrfVlan);
};

}  // namespace Ip6
