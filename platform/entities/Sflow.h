#pragma once

#include "platform/entities/Ip.h"
#include "platform/framework/Entity.h"

namespace Sflow {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  QEL_ATTR(bool, enabled);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// The extensions and advanced capabilities that the operator asks of every sample.
  QEL_ATTR(bool, extensionSwitch);
  QEL_ATTR(bool, extensionRouter);
  QEL_ATTR(bool, extensionBgp);
  QEL_ATTR(bool, extensionMpls);
  QEL_ATTR(bool, extensionTunnelIpv4Egress);
  QEL_ATTR(bool, extensionTunnelIpv4Ingress);
  QEL_ATTR(bool, extensionVniEgress);
  QEL_ATTR(bool, extensionVniIngress);
  QEL_ATTR(bool, inputSubintf);
  QEL_ATTR(bool, sampleRateByInterface);
  QEL_ATTR(bool, interfaceCounters);
};

/// What the sFlow service does in one VRF: where it sends from, and to which collectors, by host name.
struct SflowVrfStatus : Qel::Entity {
  QEL_ENTITY(SflowVrfStatus);
  QEL_KEY(L3::VrfName, vrfName);
  /// Unspecified when the VRF has no source address of the family.
  QEL_ATTR(Vorin::IpGenAddr, srcIpAddr);
  QEL_ATTR(Vorin::IpGenAddr, srcIp6Addr);
  QEL_MAP(Pelto::String, Vorin::IpAndPort, collectorIpAndPort);
  QEL_MAP(Pelto::String, Vorin::IpAndPort, collectorIp6AndPort);
  QEL_ATTR(bool, sendingSflowDatagrams);
  /// The agent addresses configured apart from the source addresses; unspecified when none is.
  QEL_ATTR(Vorin::IpGenAddr, agentIpAddr);
  QEL_ATTR(Vorin::IpGenAddr, agentIp6Addr);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(L3::VrfName, SflowVrfStatus, sflowVrfStatus);
};

using VlanEthAddr = Ip::VlanEthAddr;

/// Per VRF, the VLAN and MAC address through which its collectors of each family are reached.
struct VrfVlanSelectorStatus : Qel::Entity {
  QEL_ENTITY(VrfVlanSelectorStatus);
  QEL_MAP(L3::VrfName, VlanEthAddr, vrfToVlan);
  QEL_MAP(L3::VrfName, VlanEthAddr, v6VrfToVlan);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
  QEL_ATTR(bool, egressSflowSupported);
};

struct SflowRequestorIntfs : Qel::Entity {
  QEL_ENTITY(SflowRequestorIntfs);
};

}  // namespace Sflow
