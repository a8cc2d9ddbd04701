#pragma once

#include "DuveMivo/tap/jericho/TapAggHelperTypes.h"
#include "platform/entities/TapAgg.h"
#include "platform/entities/VaveZirUze.h"
#include "platform/framework/Slot.h"
#include "platform/nox/TapAggHelper.h"

// clang-format off
namespace Multicast::Group { struct Status; }
namespace Nox { struct NexthopGroupStatus; }
namespace Qel { struct Dir; }
namespace Ruk { struct TimerWheel; }
namespace Wyr::Cli { struct Config; }
namespace Hardware::Duve { struct FruConfig; }
namespace Hardware::Duve::L3EgressResource { struct Config; struct Status; }
namespace Hardware::Duve::Recirculation { struct RequestDir; }
// clang-format on

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class DuveMivoMcastSm;
class TapGreTunnelTerminationSm;
class TapAggComponentManager;
class TapAggEedbSm;
class TapAggGroupComponentHelper;
class TapAggOutlifSm;
class TapAggSm;
class TapAggTranslationHelper;
class TapAggUtils;
class ToolGroup;
struct TapAggHelperStatus;

/// Realises TAP aggregation on a system in mode Jericho: it turns the groups and ports that the generic machine decides
/// on into tool groups, the entries of `MivoStatus` and, through the group component helper, multicast groups.
///
/// TapAggHelper.cpp has the object and the groups; TapAggHelperPorts.cpp the associations of ports with groups,
/// TapAggHelperSettings.cpp the settings of ports and policy groups, TapAggHelperReplay.cpp the replay after a restart
/// and TapAggHelperTcamProfile.cpp the TCAM profiles of the slices.
class TapAggHelper : public Nox::TapAggHelper {
 public:
  using GroupId = VaveZirUze::GroupId;
  using IntfId = Vorin::IntfId;

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<const Ruk::TimerWheel> mcastAuditTimer;
    Pelto::Ptr<Recirculation::RequestDir> recircPortRequest;
    Pelto::Ptr<L3EgressResource::Config> eedbTapAggConfig;
    Pelto::Ptr<const L3EgressResource::Status> eedbTapAggStatus;
    Pelto::Ptr<const TapAgg::HwConfig> tapAggConfig;
    Pelto::Ptr<TapAggHelperStatus> helperStatus;
    Pelto::Ptr<const FruConfig> sysFruConfig;
    Pelto::Ptr<DuveMivoMcastSm> mcastSm;
    /// Null without GRE termination, whose requests are then dropped.
    Pelto::Ptr<TapGreTunnelTerminationSm> tapGreTunnelTerminationSm;
    Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus;
    Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir;
    Pelto::Ptr<const Wyr::Cli::Config> wyrConfig;
  };

  /// Freed group ids are parked until this many are free, so that an id is not reused while its old multicast group
  /// may still be on its way out.
  static constexpr U16 maxFreeGroupsForAlloc = 250;
  static constexpr U16 lastGroupId = 65534;

  explicit TapAggHelper(Inputs inputs);
  ~TapAggHelper() override;

  const Inputs& inputs() const { return in_; }
  TapAggSm* parentSm() const { return parentSm_; }
  bool initialized() const { return initialized_; }

  QEL_MAP(IntfId, TapPortFeatureFlags, featureFlag);
  QEL_ATTR(GroupId, highestAllocatedGroupId, 0);
  /// Ids at or below the highest that are free again.
  QEL_SET(GroupId, freeGroupId);
  QEL_SLOT(TapAggUtils, utils);
  QEL_SLOT(TapAggGroupComponentHelper, groupCompHelper);
  QEL_SLOT(TapAggTranslationHelper, translationHelper);
  /// Only without a Jericho2 FAP: with one, the tunnel agent requests the tool ports' encapsulations.
  QEL_SLOT(TapAggEedbSm, tapAggEedbSm);
  QEL_SLOT(TapAggOutlifSm, tapAggOutlifSm);
  // What a replay has not confirmed yet.
  QEL_SET(IntfId, sessionDirty);
  QEL_SET(IntfId, tapPortDirty);
  QEL_SET(IntfId, toolPortDirty);
  QEL_SET(GroupId, toolGroupDirty);

  /// Makes the children; once, from the owning machine, before the generic machine calls any hook.
  void handleInitialized(TapAggSm* parent);
  /// Lets go of the snoop-profile allocator.
  void doCleanup();

  // The hooks of the generic machine.
  void configReplayMark() override;
  void configReplaySweep() override;
  void hwInit() override;
  void hwCleanup() override;
  void verifyHwState(bool full) override;
  void handleTcamProfile(const Pelto::String& sliceName) override;

  U32 allocateAggGroup(const Pelto::String& name) override;
  void deallocateAggGroup(U32 groupId) override;
  void verifyAggGroup(U32 groupId) override;
  void addTapPortAssociation(IntfId intf, U32 groupId) override;
  void removeTapPortAssociation(IntfId intf) override;
  void verifyTapPortAssociation(IntfId intf, U32 groupId) override;
  void addToolPortAssociation(IntfId intf, U32 groupId) override;
  void removeToolPortAssociation(IntfId intf, U32 groupId) override;
  void verifyToolPortAssociation(IntfId intf, U32 groupId) override;
  void updateToolInterfaceLagMembership(IntfId lag, IntfId member, U32 groupId, bool added) override;
  U32 getMaxExternalFrameSizeTapAgg() override;

  void tapTruncationSizeIs(IntfId intf, U32 size) override;
  void verifyTapTruncationSize(IntfId intf, U32 size) override;
  void tapPortIs(IntfId intf, bool enabled, bool reserved) override;
  void verifyTapPort(IntfId intf, U32 groupId, bool enabled) override;
  void identityTagIs(IntfId intf, Bridging::IdentityTuple tag) override;
  void verifyIdentityTag(IntfId intf, Bridging::IdentityTuple tag) override;
  void macAddressIs(IntfId intf, Vorin::EthAddrTuple addresses) override;
  void verifyMacAddress(IntfId intf, Vorin::EthAddrTuple addresses) override;
  void vxlanStripIs(IntfId intf, bool strip) override;
  void verifyVxlanStrip(IntfId intf, bool strip) override;
  void greStripIs(IntfId intf, Vorin::IpGenAddr dstIp, Vorin::IpGenAddr srcIp, U32 protocol, U8 featureHeaderLength,
                  bool ethEncapEnabled, bool strip) override;
  void mplsPopIs(IntfId intf, bool pop) override;
  void verifyMplsPop(IntfId intf, bool pop) override;
  void headerRemoveIs(IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) override;
  void verifyHeaderRemove(IntfId intf, Bridging::Input::TapHeaderRemove headerRemove) override;
  void toolPortIs(IntfId intf, bool enabled, bool reserved) override;
  void verifyToolPort(IntfId intf, bool enabled) override;
  void taggingOnEgressIs(IntfId intf, Bridging::Input::ToolIdentityMode mode) override;
  void verifyTaggingOnEgress(IntfId intf, Bridging::Input::ToolIdentityMode mode) override;
  void toolTruncationSizeIs(IntfId intf, U32 size) override;
  void verifyToolTruncationSize(IntfId intf, U32 size) override;
  void toolDot1qRemoveIs(IntfId intf, Bridging::Dot1qStrip mode) override;
  void verifyToolDot1qRemove(IntfId intf, Bridging::Dot1qStrip mode) override;
  void toolMplsPopIs(IntfId intf, bool pop) override;
  void verifyToolMplsPop(IntfId intf, bool pop) override;
  void toolVnStripIs(IntfId intf, bool strip) override;
  void verifyToolVnStrip(IntfId intf, bool strip) override;
  void toolBrStripIs(IntfId intf, bool strip) override;
  void verifyToolBrStrip(IntfId intf, bool strip) override;

  // What the owning machine and the outlif machines call.
  void handlePmapGroupIdTag(const Pelto::String& groupName, Bridging::IdentityTuple idTag);
  void handlePmapGroupDot1qStrip(const Pelto::String& groupName, Bridging::Dot1qStrip strippingMode);
  void handlePmapGroupMacAddress(const Pelto::String& groupName, Vorin::EthAddrTuple addresses);
  void handlePmapGroupHeaderRemove(const Pelto::String& groupName, Bridging::Input::TapHeaderRemove headerRemove);
  /// Gives the groups of the class's action sets the identity tag, dot1q stripping and MAC rewrite that their names
  /// read: an action set without a setting of its own takes its class's, whether the class has a group of its own or
  /// not.
  void handlePmapActionSetGroups(TapAgg::PolicyFeatureType featureType, const Pelto::String& pmapName,
                                 const Pelto::String& className);
  void handleTapPortPmapChange(IntfId intf, const Pelto::String& newPmapName, TapAgg::PolicyFeatureType featureType);
  void addTapTunnelAssociation(IntfId intf, U32 groupId);
  void removeTapTunnelAssociation(IntfId intf, U32 groupId);
  void handleLagDestIdChange(IntfId lag);
  void handlePortMapVersion();
  void updateToolPortFromPortMapChange();
  void updateGroupOutlif(GroupId groupId);
  /// Collects the components that released groups have left, with a handler of their own.
  void collectReleasedComponents();
  /// Re-creates a tool group under the id that it had before a restart.
  void registerGroup(const Pelto::String& name, GroupId groupId);

  void updateToolPortToGroupMap(IntfId intf, U32 groupId, bool add, U32 recurseDepth);
  void addOrUpdateLagInToolGroup(IntfId lag, U32 groupId);
  /// Asks for, or gives back, the recirculation port that the tap port's flags call for.
  void handleFeatureFlag(IntfId intf);
  /// Has every tap port ask for its recirculation port on the FAPs that now run TAP aggregation, or give it back.
  void handleTapAggFapmask();

 private:
  void setDirtyFlags();
  void rebuildSnoopProfileInternalState();
  void rebuildComponentState();
  void sweepDirtyFlags();
  void sweepRecircPorts();
  void sweepPortBindingLists();

  /// Sets one flag of the port, making its entry if need be, and acts on the flags.
  void featureFlagIs(IntfId intf, bool TapPortFeatureFlags::*flag, bool value);
  /// The tool group of that id; null if there is none.
  Pelto::Ptr<ToolGroup> toolGroup(U32 groupId) const;
  Pelto::Ptr<ToolGroup> toolGroup(const Pelto::String& name) const;
  /// Both walk the tool groups in ascending id order, tolerating changes of the map.
  void forEachToolGroup(const std::function<void(GroupId)>& handler) const;

  const Inputs in_;
  TapAggHelperStatus& helperStatus_;
  TapAggComponentManager& compManager_;
  TapAggSm* parentSm_ = nullptr;
  bool initialized_ = false;
};

}  // namespace Hardware::Duve::Mivo
