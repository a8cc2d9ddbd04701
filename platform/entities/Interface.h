#pragma once

#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Interface {

/// Where the traffic of one tap member of a TAP tunnel goes.
struct TapDestination : Qel::Entity {
  QEL_ENTITY(TapDestination);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Pelto::String, tapGroup);
  QEL_SET(Vorin::IntfId, tapRawIntf);
};

/// How the GRE tunnels of one payload protocol are stripped when they arrive through a TAP tunnel.
struct TapGreProtocolTunnel {
  /// The bytes after the GRE header that go with it.
  U8 featureHeaderLength = 0;
  /// The inner Ethernet header stays on the packet.
  bool ethEncapEnabled = false;

  QEL_FIELDS(featureHeaderLength, ethEncapEnabled);
  auto operator<=>(const TapGreProtocolTunnel&) const = default;
};

/// A tunnel interface. In TAP mode its traffic goes to the groups and raw tool interfaces that it names, and that of
/// each tap member to those of its own destination.
struct TunnelIntfConfig : Qel::Entity {
  QEL_ENTITY(TunnelIntfConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  /// The outer addresses of the tunnel's packets as this end sends them: terminated packets come from `destination`.
  QEL_ATTR(Vorin::IpGenAddr, source);
  QEL_ATTR(Vorin::IpGenAddr, destination);
  /// Terminated packets keep their GRE headers.
  QEL_ATTR(bool, grePreserve);
  QEL_SET(Pelto::String, tapGroup);
  QEL_SET(Vorin::IntfId, tapRawIntf);
  QEL_ENTITIES(Vorin::IntfId, TapDestination, tapMemberIntf);
  /// The payload protocols that are terminated with settings of their own, besides all that the chip knows.
  QEL_MAP(U16, TapGreProtocolTunnel, tapGreProtocolTunnel);
};

struct EthIntfStatusDir : Qel::Entity {
  QEL_ENTITY(EthIntfStatusDir);
};

/// Where an interface puts the timestamps of the packets that it sends.
enum TimestampMode : U8 {
  timestampModeDisabled = 0,
  timestampModeReplaceSourceMac = 1,
  timestampModeBeforeFcs = 2,
  /// In a header of its own, which takes the egress termination profile of the port.
  timestampModeHeader = 3,
};

struct EthIntfConfig : Qel::Entity {
  QEL_ENTITY(EthIntfConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_ATTR(TimestampMode, timestampMode);
};

struct EthIntfConfigDir : Qel::Entity {
  QEL_ENTITY(EthIntfConfigDir);
  QEL_ENTITIES(Vorin::IntfId, EthIntfConfig, intfConfig);
};

struct TunnelIntfConfigDir : Qel::Entity {
  QEL_ENTITY(TunnelIntfConfigDir);
  QEL_ENTITIES(Vorin::IntfId, TunnelIntfConfig, intfConfig);
};

/// How one interface forwards; an entry says that the interface takes part.
struct IntfForwardingModel : Qel::Entity {
  QEL_ENTITY(IntfForwardingModel);
};

struct IntfForwardingModelInputDir : Qel::Entity {
  QEL_ENTITY(IntfForwardingModelInputDir);
  QEL_ENTITIES(Vorin::IntfId, IntfForwardingModel, intfForwardingModel);
};

enum IntfOperStatus : U8 {
  intfOperUnknown = 0,
  intfOperUp = 1,
  intfOperDown = 2,
};

/// A sub-interface as the interface agents publish it.
struct SubIntfStatus : Qel::Entity {
  QEL_ENTITY(SubIntfStatus);
  QEL_ATTR(IntfOperStatus, operStatus);
  /// 7 routes by the global out-LIF; the others by `forwardingVlanId`.
  QEL_ATTR(U8, forwardingModel);
  QEL_ATTR(U16, forwardingVlanId);
  /// The SNMP interface index.
  QEL_ATTR(U32, ifIndex);
};

struct SubIntfStatusDir : Qel::Entity {
  QEL_ENTITY(SubIntfStatusDir);
  QEL_ENTITIES(Vorin::IntfId, SubIntfStatus, intfStatus);
};

}  // namespace Interface
