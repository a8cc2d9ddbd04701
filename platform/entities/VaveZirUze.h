#pragma once

#include "platform/duve/DestinationId.h"
#include "platform/entities/Bridging.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

// What TAP aggregation publishes about its ports and sources.

namespace VaveZirUze {

/// A TAP group. The usable ids are 1 to 65,534.
using GroupId = Qel::Id<"VaveZirUze::GroupId", U16, 0, 0xFFFF>;

/// A terminated GRE tunnel by its outer addresses: the source of its packets, then their destination.
struct TapTunnelKey {
  Vorin::IpGenAddr src;
  Vorin::IpGenAddr dst;

  QEL_FIELDS(src, dst);
  auto operator<=>(const TapTunnelKey&) const = default;
};

/// What all the entries of one tunnel have counted, summed over its payload protocols.
struct TapTunnelAggregateCounterStatus {
  U64 packets = 0;
  U64 bytes = 0;
  Qel::Seconds lastChangedTime = 0;

  QEL_FIELDS(packets, bytes, lastChangedTime);
  bool operator==(const TapTunnelAggregateCounterStatus&) const = default;
};

struct TapPortConfig : Qel::Entity {
  QEL_ENTITY(TapPortConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  /// The port's default group.
  QEL_ATTR(GroupId, groupId);
  QEL_ATTR(Hardware::Duve::RecircPort, recircPort);
  /// In bytes; 0 truncates nothing.
  QEL_ATTR(U32, truncate);
  QEL_ATTR(Bridging::IdentityTuple, identityTag);
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  QEL_ATTR(bool, vxlanStrip);
  QEL_ATTR(bool, greStrip);
  QEL_ATTR(bool, gtpStrip);
  QEL_ATTR(bool, mplsPop);
  QEL_ATTR(Bridging::Input::TapHeaderRemove, tapHeaderRemove);
  QEL_ATTR(U16, mvGrePortId);
};

struct ToolPortConfig : Qel::Entity {
  QEL_ENTITY(ToolPortConfig);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_ATTR(U32, truncate);
  QEL_ATTR(Bridging::Input::ToolIdentityMode, identityMode);
  QEL_ATTR(Bridging::Input::MvGreVlanTaggingMode, mvGreTaggingMode);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  QEL_ATTR(bool, mplsPop);
  QEL_ATTR(bool, vnStrip);
  QEL_ATTR(bool, brStrip);
};

/// The group that a tap port sends to.
struct Session {
  GroupId groupId;
  Pelto::String groupName;

  QEL_FIELDS(groupId, groupName);
  bool operator==(const Session&) const = default;
};

/// Where a source goes that is steered to nexthop groups. It is named by the source, and read when `versionNum` rises.
struct NexthopGroupDestination : Qel::Entity {
  QEL_ENTITY(NexthopGroupDestination);
  QEL_ATTR(Hardware::Duve::DestinationId, destination);
  QEL_ATTR(bool, mvgre);
  QEL_ATTR(U32, versionNum);

  void versionNumInc(U32 step = 1) { versionNumIs(versionNum() + step); }
};

}  // namespace VaveZirUze
