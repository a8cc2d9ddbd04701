#pragma once

#include "platform/entities/Bridging.h"
#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Nox {

/// What `TapAggSm` asks of the chips. The generic machine decides which groups, tap ports and tool ports exist; a chip
/// family's helper realises them. Each setting has a verify twin, which checks what was realised against the
/// configuration.
///
/// The order of the calls is the machine's: `configReplayMark`, then the configuration as it stands, then
/// `configReplaySweep`; tool ports come before the groups that hold them, and groups before the tap ports that send to
/// them. A LAG's tap or tool settings reach each member singly; a LAG joins a group as a whole.
class TapAggHelper : public Qel::Entity {
 public:
  /// The group id that `allocateAggGroup` answers when there is none to give.
  static constexpr U32 noGroupId = 0xFFFF;

  explicit TapAggHelper(Pelto::String name) : Entity(std::move(name)) {}

  QEL_ATTR(bool, hwInited);

  virtual void configReplayMark() = 0;
  virtual void configReplaySweep() = 0;
  virtual void hwInit() = 0;
  virtual void hwCleanup() = 0;
  virtual void verifyHwState(bool full) = 0;
  /// An empty slice stands for every slice.
  virtual void handleTcamProfile(const Pelto::String& sliceName) = 0;

  virtual U32 allocateAggGroup(const Pelto::String& name) = 0;
  virtual void deallocateAggGroup(U32 groupId) = 0;
  virtual void verifyAggGroup(U32 groupId) = 0;
  virtual void addTapPortAssociation(Vorin::IntfId intf, U32 groupId) = 0;
  virtual void removeTapPortAssociation(Vorin::IntfId intf) = 0;
  virtual void verifyTapPortAssociation(Vorin::IntfId intf, U32 groupId) = 0;
  virtual void addToolPortAssociation(Vorin::IntfId intf, U32 groupId) = 0;
  virtual void removeToolPortAssociation(Vorin::IntfId intf, U32 groupId) = 0;
  virtual void verifyToolPortAssociation(Vorin::IntfId intf, U32 groupId) = 0;
  virtual void updateToolInterfaceLagMembership(Vorin::IntfId lag, Vorin::IntfId member, U32 groupId, bool added) = 0;
  virtual U32 getMaxExternalFrameSizeTapAgg() = 0;

  virtual void tapTruncationSizeIs(Vorin::IntfId intf, U32 size) = 0;
  virtual void verifyTapTruncationSize(Vorin::IntfId intf, U32 size) = 0;
  virtual void tapPortIs(Vorin::IntfId intf, bool enabled, bool reserved) = 0;
  virtual void verifyTapPort(Vorin::IntfId intf, U32 groupId, bool enabled) = 0;
  virtual void identityTagIs(Vorin::IntfId intf, Bridging::IdentityTuple tag) = 0;
  virtual void verifyIdentityTag(Vorin::IntfId intf, Bridging::IdentityTuple tag) = 0;
  virtual void macAddressIs(Vorin::IntfId intf, Vorin::EthAddrTuple addresses) = 0;
  virtual void verifyMacAddress(Vorin::IntfId intf, Vorin::EthAddrTuple addresses) = 0;
  virtual void vxlanStripIs(Vorin::IntfId intf, bool strip) = 0;
  virtual void verifyVxlanStrip(Vorin::IntfId intf, bool strip) = 0;
  virtual void greStripIs(Vorin::IntfId intf, Vorin::IpGenAddr dstIp, Vorin::IpGenAddr srcIp, U32 protocol,
                          U8 featureHeaderLength, bool ethEncapEnabled, bool strip) = 0;
  /// GRE termination is checked where it is programmed.
  virtual void verifyGreStrip(Vorin::IntfId, bool) {}
  virtual void mplsPopIs(Vorin::IntfId intf, bool pop) = 0;
  virtual void verifyMplsPop(Vorin::IntfId intf, bool pop) = 0;
  virtual void headerRemoveIs(Vorin::IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) = 0;
  virtual void verifyHeaderRemove(Vorin::IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) = 0;
  virtual void toolPortIs(Vorin::IntfId intf, bool enabled, bool reserved) = 0;
  virtual void verifyToolPort(Vorin::IntfId intf, bool enabled) = 0;
  virtual void taggingOnEgressIs(Vorin::IntfId intf, Bridging::Input::ToolIdentityMode mode) = 0;
  virtual void verifyTaggingOnEgress(Vorin::IntfId intf, Bridging::Input::ToolIdentityMode mode) = 0;
  virtual void toolTruncationSizeIs(Vorin::IntfId intf, U32 size) = 0;
  virtual void verifyToolTruncationSize(Vorin::IntfId intf, U32 size) = 0;
  virtual void toolDot1qRemoveIs(Vorin::IntfId intf, Bridging::Dot1qStrip mode) = 0;
  virtual void verifyToolDot1qRemove(Vorin::IntfId intf, Bridging::Dot1qStrip mode) = 0;
  /// Chips that steer by MAC ACLs alone need not know.
  virtual void trafficSteeringMacAclMatchIpIs(bool) {}
  virtual void toolMplsPopIs(Vorin::IntfId intf, bool pop) = 0;
  virtual void verifyToolMplsPop(Vorin::IntfId intf, bool pop) = 0;
  virtual void toolVnStripIs(Vorin::IntfId intf, bool strip) = 0;
  virtual void verifyToolVnStrip(Vorin::IntfId intf, bool strip) = 0;
  virtual void toolBrStripIs(Vorin::IntfId intf, bool strip) = 0;
  virtual void verifyToolBrStrip(Vorin::IntfId intf, bool strip) = 0;
};

}  // namespace Nox
