#pragma once

#include "platform/entities/PolicyMap.h"
#include "platform/entities/SwitchIntfConfig.h"
#include "platform/entities/TapAggNames.h"

namespace TapAgg {

/// Which linecards run TAP aggregation: none, all, or those that `CliConfig::sliceProfileConfig` lists.
enum class TapAggMode : U8 { normal = 0, exclusive = 1, mixed = 2 };
/// A newer release may know more modes; the agent then chooses no TCAM profile for any slot.
constexpr bool enumTakesAnyNumber(TapAggMode) { return true; }

/// What becomes of a frame's check sequence.
enum class TapAggFcsMode : U8 { unset = 0, correct = 1, discard = 2, passThrough = 3, append = 4 };

/// A port of a switch, as MvGre names where a packet was tapped.
struct SwitchIdPortId {
  U16 switchId = 0;
  U16 portId = 0;

  QEL_FIELDS(switchId, portId);
  auto operator<=>(const SwitchIdPortId&) const = default;
};

/// The VLAN that stands for an MvGre switch port, or for an MvGre policy, on a tool port.
struct MvGreSwitchIdPortIdToVlan {
  Bridging::VlanIdOrNone vlan;

  QEL_FIELDS(vlan);
  bool operator==(const MvGreSwitchIdPortIdToVlan&) const = default;
};

struct MvGrePolicyIdToVlan {
  Bridging::VlanIdOrNone vlan;

  QEL_FIELDS(vlan);
  bool operator==(const MvGrePolicyIdToVlan&) const = default;
};

/// The system-wide settings of the command line.
struct CliConfig : Qel::Entity {
  QEL_ENTITY(CliConfig);
  static constexpr U16 transparentEthernetBridging = 0x6558;

  QEL_ATTR(TapAggMode, mode);
  /// Rises after each edit of the mode or of a TCAM profile.
  QEL_ATTR(U32, modeVersion);
  QEL_ATTR(Pelto::String, tcamProfile);
  /// Slice -> its TCAM profile; empty for the system's.
  QEL_MAP(Pelto::String, Pelto::String, sliceProfileConfig);
  /// While it is unset, `HwStatus::fcsErrorMode` applies.
  QEL_ATTR(TapAggFcsMode, fcsErrorMode);
  QEL_ATTR(TapAggFcsMode, fcsMode);
  /// While it is 0, `HwStatus::truncationSize` applies.
  QEL_ATTR(U32, truncationSize);
  QEL_ATTR(U16, greProtocol, transparentEthernetBridging);
  /// Each new time asks for the counts of the terminated GRE tunnels; with `tapTunnelCounterReset` they start again at
  /// 0.
  QEL_ATTR(Qel::Seconds, tapTunnelCounterUpdateRequestTime);
  QEL_ATTR(bool, tapTunnelCounterReset);
  /// The MvGre VLAN mappings; VLAN 0 maps to nothing.
  QEL_MAP(SwitchIdPortId, MvGreSwitchIdPortIdToVlan, mvGreSwitchIdPortIdToVlanMap);
  QEL_MAP(U16, MvGrePolicyIdToVlan, mvGrePolicyIdToVlanMap);
};

/// The ports that act as tap ports and as tool ports.
struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  QEL_ENTITIES(Vorin::IntfId, Bridging::Input::SwitchIntfConfig, tapPort);
  QEL_ENTITIES(Vorin::IntfId, Bridging::Input::ToolIntfConfig, toolPort);
};

/// What the hardware can do, and what it does unless told otherwise.
struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
  QEL_ATTR(bool, greTerminationSupported);
  QEL_ATTR(TapAggFcsMode, fcsErrorMode);
  QEL_ATTR(U32, truncationSize);
};

/// The TAP aggregation policy maps.
struct PmapConfig : PolicyMap::Config {
  QEL_ENTITY(PmapConfig, PolicyMap::Config);
};

/// The tool groups and tool ports that a policy class or one of its action sets steers to.
struct TapAggInternalGroupMap : Qel::Entity {
  QEL_ENTITY(TapAggInternalGroupMap);
  QEL_SET(Pelto::String, tapGroup);
  QEL_SET(Vorin::IntfId, tapRawIntf);
};

/// The nexthop groups that a policy class steers to.
struct TapAggInternalNexthopGroupMap : Qel::Entity {
  QEL_ENTITY(TapAggInternalNexthopGroupMap);
  QEL_MAP(Pelto::String, bool, nexthopGroup);
  /// Changes after every edit of `nexthopGroup`.
  QEL_ATTR(Qel::Seconds, kickTime);
};

/// The children of the directory "tapagg/pmapgroupconfig", one for each kind of policy.
inline constexpr const char* pmapGroupConfigName = "DuveAcl";
inline constexpr const char* ivrelGroupConfigName = "DuveIvrel";

/// Where the classes of one kind of policy steer to, under the names of TapAggNames.h.
struct PmapGroupConfig : Qel::Entity {
  QEL_ENTITY(PmapGroupConfig);
  QEL_ATTR(PolicyFeatureType, featureType);
  QEL_ENTITIES(Pelto::String, TapAggInternalGroupMap, tapAggInternalGroupMap);
  QEL_ENTITIES(Pelto::String, TapAggInternalNexthopGroupMap, tapAggInternalNexthopGroupMap);
};

struct PmapGroupStatus : Qel::Entity {
  QEL_ENTITY(PmapGroupStatus);
};

}  // namespace TapAgg
