#pragma once

#include "platform/entities/Bridging.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Bridging::Input {

/// What a tap port does to the frames that it receives.
struct TapSettings : Qel::Entity {
  QEL_ENTITY(TapSettings);
  static constexpr U16 truncationUnset = 0xFFFF;

  QEL_ATTR(U16, truncationSize, truncationUnset);
  QEL_ATTR(bool, vxlanStrip);
  QEL_ATTR(bool, greStrip);
  QEL_ATTR(bool, gtpStrip);
  QEL_ATTR(TapHeaderRemove, headerRemove);
  QEL_ATTR(IdentityTuple, identityTag);
  QEL_ATTR(U16, mvGrePortId);

  static constexpr std::tuple settings{
      &TapSettings::truncationSize, &TapSettings::vxlanStrip,  &TapSettings::greStrip,   &TapSettings::gtpStrip,
      &TapSettings::headerRemove,   &TapSettings::identityTag, &TapSettings::mvGrePortId};
};

/// What a tool port does to the frames that it sends.
struct ToolSettings : Qel::Entity {
  QEL_ENTITY(ToolSettings);
  static constexpr U8 modeUnset = 255;

  QEL_ATTR(U16, truncationSize);
  /// The number of a `ToolIdentityMode`.
  QEL_ATTR(U8, idTagMode, modeUnset);
  /// The number of a `MvGreVlanTaggingMode`.
  QEL_ATTR(U8, mvGreTagMode, modeUnset);
  QEL_ATTR(bool, mplsPop);
  QEL_ATTR(bool, vnStrip);
  QEL_ATTR(bool, brStrip);
  /// The number of a `Dot1qStrip`.
  QEL_ATTR(U8, removeVlans, modeUnset);

  static constexpr std::tuple settings{
      &ToolSettings::truncationSize, &ToolSettings::idTagMode, &ToolSettings::mvGreTagMode, &ToolSettings::mplsPop,
      &ToolSettings::vnStrip,        &ToolSettings::brStrip,   &ToolSettings::removeVlans};
};

/// A GRE tunnel that a tap port terminates when its `greStrip` is set. A protocol of all ones stands for every payload
/// that the chip can strip.
struct TapTunnelGreInfo {
  static constexpr U32 anyProtocol = 0xFFFFFFFF;

  Vorin::IpGenAddr dstIp;
  Vorin::IpGenAddr srcIp;
  U32 protocol = anyProtocol;
  /// The bytes after the GRE header that go with it.
  U8 featureHeaderLength = 0;
  /// The inner Ethernet header stays on the packet.
  bool ethEncapEnabled = false;

  QEL_FIELDS(dstIp, srcIp, protocol, featureHeaderLength, ethEncapEnabled);
  auto operator<=>(const TapTunnelGreInfo&) const = default;
};

/// The configuration of a tap port or tap LAG: its settings, and where its traffic goes.
struct SwitchIntfConfig : TapSettings {
  QEL_ENTITY(SwitchIntfConfig, TapSettings);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Pelto::String, tapGroup);
  /// Tool ports that are reached without a group.
  QEL_SET(Vorin::IntfId, tapRawIntf);
  QEL_MAP(Pelto::String, bool, tapNexthopGroup);
  /// The addresses that the copies get; all zeros keeps the frame's own.
  QEL_ATTR(Vorin::EthAddrTuple, macAddress);
  /// The GRE tunnels that the port terminates while `greStrip` is set.
  QEL_SET(TapTunnelGreInfo, tapAllowedGreTunnel);
};

/// The configuration of a tool port or tool LAG: its settings, and the groups that it belongs to.
struct ToolIntfConfig : ToolSettings {
  QEL_ENTITY(ToolIntfConfig, ToolSettings);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_SET(Pelto::String, toolGroup);
};

}  // namespace Bridging::Input
