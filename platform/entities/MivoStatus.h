#pragma once

#include "platform/duve/SnifProfile.h"
#include "platform/entities/Interface.h"
#include "platform/entities/VaveZirUze.h"

namespace Hardware::Duve::Mivo {

inline constexpr const char* mivoStatusPath = "hardware/duve/mivo";
inline constexpr const char* tunnelStatusPath = "hardware/duve/tunnel/tapagg";

/// The record of one TAP group. Its consumers read it when `versionNum` rises.
struct Destination : Qel::Entity {
  QEL_ENTITY(Destination);
  QEL_KEY(VaveZirUze::GroupId, groupId);
  QEL_ATTR(Pelto::String, groupName);
  /// The names of the sources that send to the group, and their ports.
  QEL_SET(Pelto::String, groupNameSet);
  QEL_SET(SystemPhyPortId, source);
  QEL_ATTR(DestinationId, destination);
  QEL_ATTR(VaveZirUze::GroupId, actionSetSinglePortDestGroupId);
  QEL_ATTR(Outlif, outlif);
  QEL_ATTR(Bridging::IdentityTuple, identityTag);
  QEL_ATTR(Bridging::Dot1qStrip, dot1qStrip);
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  QEL_ATTR(Bridging::Input::TapHeaderRemove, tapHeaderRemove);
  QEL_ATTR(U32, versionNum);

  void versionNumInc(U32 step = 1) { versionNumIs(versionNum() + step); }
};

/// Where one tap port's traffic for a group goes, and the snoop profile that copies it for egress truncation.
struct PortBinding {
  DestinationId destination;
  SnoopProfile snoopProfile = noSnoop;
  Outlif outlif;

  QEL_FIELDS(destination, snoopProfile, outlif);
  bool operator==(const PortBinding&) const = default;
};

struct PortBindingList : Qel::Entity {
  QEL_ENTITY(PortBindingList);
  QEL_KEY(VaveZirUze::GroupId, groupId);
  QEL_MAP(SystemPhyPortId, PortBinding, portBinding);
};

struct DestinationInfo {
  DestinationId destination;

  QEL_FIELDS(destination);
  bool operator==(const DestinationInfo&) const = default;
};

/// Where the copies of each snoop profile of one FAP go.
struct SnoopDestinationMap : Qel::Entity {
  QEL_ENTITY(SnoopDestinationMap);
  QEL_KEY(FapId, fapId);
  QEL_MAP(SnoopProfile, DestinationInfo, destinationInfo);
};

/// The multicast group of a mirror session with several targets.
struct MirrorMultiDestination : Qel::Entity {
  QEL_ENTITY(MirrorMultiDestination);
  QEL_ATTR(DestinationId, destination);
};

/// What the agent publishes. It outlives the agent's process.
struct MivoStatus : Qel::Entity {
  QEL_ENTITY(MivoStatus);
  QEL_ATTR(bool, active);
  /// The time at which the agent was last found inactive; each new stamp asks for a cleanup.
  QEL_ATTR(Qel::Seconds, doCleanup);
  QEL_ATTR(bool, schanCleanupInProgress);
  QEL_ATTR(bool, restartInProgress);

  QEL_ENTITIES(Vorin::IntfId, VaveZirUze::TapPortConfig, tapPort);
  QEL_ENTITIES(Vorin::IntfId, VaveZirUze::ToolPortConfig, toolPort);
  QEL_ENTITIES(Vorin::IntfId, const Interface::TunnelIntfConfig, tapTunnel);
  QEL_MAP(Vorin::IntfId, VaveZirUze::Session, session);
  QEL_MAP(Vorin::IntfId, U32, toolPortToOutLifMap);
  QEL_MAP(RecircPort, Vorin::IntfId, recircPortMap);

  QEL_ENTITIES(VaveZirUze::GroupId, Destination, destination);
  /// These three are keyed by source name.
  QEL_ENTITIES(Pelto::String, VaveZirUze::NexthopGroupDestination, tapNexthopGroupDestination);
  QEL_ENTITIES(Pelto::String, VaveZirUze::NexthopGroupDestination, policyNexthopGroupDestination);
  QEL_MAP(Pelto::String, U16, sourceComponentIdMap);
  QEL_ENTITIES(VaveZirUze::GroupId, PortBindingList, portBindingList);
  QEL_ENTITIES(FapId, SnoopDestinationMap, snoopDestinationMap);

  /// By session name, and by component id.
  QEL_MAP(Pelto::String, RecircPort, mirrorRecircPortMap);
  QEL_ENTITIES(S32, MirrorMultiDestination, mirrorMultiDestinationMap);
  /// The mirror profiles of the sessions whose copies carry a timestamp header, and of those that lose bytes at
  /// their front.
  QEL_SET(SnifProfile, greTsMirrorSession);
  QEL_SET(SnifProfile, headerRemovalSession);
  QEL_SET(Vorin::IntfId, postcardIntf);

  /// The counts of the terminated GRE tunnels, by their outer addresses, as of `tapTunnelCounterUpdatedTime`.
  QEL_MAP(VaveZirUze::TapTunnelKey, VaveZirUze::TapTunnelAggregateCounterStatus, tapTunnelCounterStatus);
  QEL_ATTR(Qel::Seconds, tapTunnelCounterUpdatedTime);
  /// Whether the ESEM tables may hold MvGre's entries: from the first write of one until the removal of the last, or
  /// a clear of the tables, has been carried out.
  QEL_ATTR(bool, mvGreEsemWritten);
};

struct GroupIdOutlifMap {
  VaveZirUze::GroupId groupId;
  Outlif outlif;

  QEL_FIELDS(groupId, outlif);
  bool operator==(const GroupIdOutlifMap&) const = default;
};

/// The outlifs that the tunnel agent has given to the TAP groups.
struct TapAggTunnelStatus : Qel::Entity {
  QEL_ENTITY(TapAggTunnelStatus);
  QEL_MAP(VaveZirUze::GroupId, GroupIdOutlifMap, groupIdOutlifMap);
};

/// The interface through which each nexthop group takes part in multicast destinations, both by name.
struct McastNhgSelection : Qel::Entity {
  QEL_ENTITY(McastNhgSelection);
  QEL_MAP(Pelto::String, Pelto::String, chosenIntf);
};

}  // namespace Hardware::Duve::Mivo
