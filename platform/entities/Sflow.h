#pragma once

#include "platform/entities/Ip.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Sflow {

/// How an interface's ingress traffic is to be sampled.
enum TrafficSampled : U8 {
  trafficSampledNone = 0,
  /// Only what the TCAM's filters pick.
  trafficSampledFiltered = 1,
  trafficSampledAll = 2,
};

/// What one producer of samples asks of the chips.
struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  QEL_ATTR(bool, enabled);
  /// One packet in this many is sampled.
  QEL_ATTR(U32, sampleRate);
  QEL_MAP(Vorin::IntfId, TrafficSampled, runIntf);
  QEL_MAP(Vorin::IntfId, bool, runEgressIntf);
};

/// A set of interfaces, named after the interface that it belongs to.
struct IntfSet : Qel::Entity {
  QEL_ENTITY(IntfSet);
  QEL_SET(Vorin::IntfId, intf);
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
  /// The DSCP value of the datagrams.
  QEL_ATTR(U8, dscpValue);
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
  /// Whether sFlow samples sub-interfaces, as packets enter and as they leave.
  QEL_ATTR(bool, ingressSubintf);
  QEL_ATTR(bool, egressSubintf);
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

/// Which interfaces ask for sampling on each parent interface: the parent itself, and its sub-interfaces.
struct SflowRequestorIntfs : Qel::Entity {
  QEL_ENTITY(SflowRequestorIntfs);
  QEL_ENTITIES(Vorin::IntfId, IntfSet, requestorIntfToIntfMapping);
};

}  // namespace Sflow
