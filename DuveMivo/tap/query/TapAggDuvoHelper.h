#pragma once

#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/tap/query/TapAggTypes.h"
#include "platform/entities/IntfList.h"
#include "platform/framework/Slot.h"

namespace Hardware::DuveLag {
struct Status;
}

namespace Hardware::Duve {
struct FruConfig;
struct Status;
}  // namespace Hardware::Duve

namespace Hardware::Duve::Mivo {

class DuveMivoCommonData;
class TapGreTunnelTerminationSm;

/// Answers the TAP state machines' questions about ports, groups, names and destinations on Jericho2 and Jericho3
/// systems. It watches nothing. What it does not know gives false, an empty list or the null value of the answer's
/// type.
class TapAggDuvoHelper : public Qel::Entity {
 public:
  using ActionSetProperties = Nox::NoxTapAgg::ActionSetProperties;
  using Component = Nox::NoxTapAgg::Component;
  using ComponentKey = Nox::NoxTapAgg::ComponentKey;
  using GroupId = VaveZirUze::GroupId;
  using IntfId = Vorin::IntfId;
  using Request = Multicast::Group::Request;

  struct Inputs {
    Pelto::Ptr<DuveMivoCommonData> smcd;
    Pelto::Ptr<const Status> hwDuveStatus;
    Pelto::Ptr<const FruConfig> hwFruConfig;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<MivoStatus> mivoStatus;
    Pelto::Ptr<const DuveLag::Status> lagStatus;
    /// These two are null in Jericho mode, which reads as empty.
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<const GroupComponentMap> groupComponentMap;

    QEL_FIELDS(smcd, hwDuveStatus, hwFruConfig, mcastStatus, mivoStatus, lagStatus, fwdInfo, groupComponentMap);
  };

  explicit TapAggDuvoHelper(Inputs inputs);
  ~TapAggDuvoHelper() override;

  QEL_SLOT(TapAggUtils, utils);

  // The helper's users hold it as a constant, and keep these two up to date through it.
  /// The last answer to whether every TAP TCAM can take a single-port destination.
  mutable Qel::Attr<bool> tcamSupportsSinglePortDest;
  /// The slice of every linecard slot.
  mutable Qel::Set<Pelto::String> linecardName;

  /// Adds the names that are missing; it removes none.
  void setAllLinecardNames() const;
  bool singlePortSupport() const { return tcamSupportsSinglePortDest(); }
  /// Asks the TCAMs again, through `utils`, and tells whether that changed `tcamSupportsSinglePortDest`.
  bool singlePortSupportChanged() const;

  // GRE tunnel termination (TapAggDuvoHelperTunnels.cpp).
  /// Where GRE strip requests go; until it is given, they are dropped.
  mutable Qel::Attr<Pelto::Ptr<TapGreTunnelTerminationSm>> tapGreTunnelTerminationSm;
  void tapGreTunnelTerminationSmIs(const Pelto::Ptr<TapGreTunnelTerminationSm>& sm) const {
    tapGreTunnelTerminationSm.is(sm);
  }
  void setTapGreTunnelTerminationSm(const Pelto::Ptr<TapGreTunnelTerminationSm>& sm) const {
    tapGreTunnelTerminationSmIs(sm);
  }
  void greStripIs(IntfId intf, const Vorin::IpGenAddr& dstIp, const Vorin::IpGenAddr& srcIp, U32 protocol, U8 offset,
                  bool flag, bool strip) const;

  // Names.
  static bool isIntfName(const Pelto::String& name) { return Interface::nameIsIntfId(name); }
  static bool isLagIntfName(const Pelto::String& name) { return name.starts_with("Port-Channel"); }
  static bool isPolicyClass(const Pelto::String& name) { return TapAgg::isPolicyClass(name); }
  static Pelto::String pmapGroupName(const Pelto::String& policy, const Pelto::String& className, bool trafficPolicy);
  static Pelto::String pmapName(const Pelto::String& name);

  // Ports.
  bool isValidIntf(IntfId intf) const;
  /// Whether the LAG is known and has no valid member.
  bool isEmptyLag(IntfId lag) const;
  bool isValidToolPort(IntfId intf) const;
  /// By itself if `lag` is empty, otherwise as a member of `lag`.
  bool isTapPort(IntfId intf, IntfId lag) const;
  bool isToolPort(IntfId intf, IntfId lag) const;
  IntfId getParentLag(IntfId intf) const;
  SystemPhyPortId sppid(IntfId intf) const;
  U32 getSystemPhyPortId(IntfId intf) const { return sppid(intf); }

  // Sources.
  GroupId groupId(const Pelto::String& source) const;
  /// The ports whose traffic a source stands for. An unknown name gives the empty interface alone.
  Mirroring::IntfList getSourceIntfs(const Pelto::String& source) const;

  // Destinations (TapAggDuvoHelperDestinations.cpp).
  /// A port counts once for each outlif that it is reached through.
  U16 numToolPorts(const ComponentKey& key) const;
  DestinationId getDestination(const ComponentKey& key) const;
  /// Whether the group's record, which must exist, is out of date for this source.
  bool compDestinationUpdated(GroupId groupId, const Pelto::String& source, bool lagMemberDeleted,
                              const ComponentKey& key, const Mirroring::IntfList& sourceIntfs) const;
  bool destinationNeedsUpdate(U16 groupId, const ActionSetProperties& properties) const;
  void destinationVersionInc(GroupId groupId) const;

  // Action sets, by their group names.
  ComponentKey getActionSetComponentKey(const Pelto::String& name) const;
  ActionSetProperties getActionSetProperties(const Pelto::String& name) const;
  /// The group id of the action set's component; 0 if it has none.
  U16 getActionSetMcastIndex(const Pelto::String& name) const;
  /// The group of the first action set that names a port, or a tool group of one port.
  GroupId getActionSetGroupId(const ComponentKey& key) const;

  // Members of multicast requests (TapAggDuvoHelperMembers.cpp).
  PortVlanList getPortVlansForComponentKey(const ComponentKey& key) const;
  /// The members for `intf`, valid or not, in the groups that name it directly.
  PortVlanList getSingleIntfPortVlansForComponentKey(const ComponentKey& key, IntfId intf) const;
  /// The members for `intf` in every group of the key, whether or not it reaches the port.
  PortVlanList getPortVlansForPortRemoval(IntfId intf, const ComponentKey& key) const;
  /// The members for a port that joins or leaves a tool group. A join brings the group's single destination along.
  PortVlanList getPortVlansForToolGroupUpdate(const Pelto::Ptr<const Component>& component,
                                              const Pelto::String& groupName, IntfId intf, bool added) const;
  static PortVlanList getPortVlansForRequest(const Pelto::Ptr<const Request>& request);
  /// The request's only member, if a single-port destination can take its place; otherwise the empty member.
  MrouteLib::PortVlan getPortVlanToRemove(const Pelto::Ptr<const Request>& request) const;
  U32 getReplicateModeForRequest(const Pelto::Ptr<const Request>& request) const;
  /// The components that name the port, or one of its tool groups.
  ComponentKeyList getComponentKeyListForToolPort(IntfId intf) const;

 private:
  /// One copy of a component's traffic: the component's own or an action set's.
  struct Copy {
    const Nox::NoxTapAgg::DestinationNames& destination;
    U16 groupId;
    U32 outlif;
  };

  bool isLagMember(IntfId intf, IntfId lag) const;
  std::optional<U32> outlif(U16 groupId) const;
  /// The copies whose groups have an outlif. An action set without a group id is left out, or counts as `fallbackId`.
  std::vector<Copy> copies(const ComponentKey& key, std::optional<U16> fallbackId = std::nullopt) const;
  /// Shows `visit` the valid tool ports that the names stand for until it answers false, and tells whether it never
  /// did.
  bool walkToolPorts(const Nox::NoxTapAgg::DestinationNames& names, const std::function<bool(IntfId)>& visit) const;
  U16 countToolPorts(const ComponentKey& key, U16 limit) const;
  DestinationId singlePortDestination(const ComponentKey& key) const;
  DestinationId multicastDestination(U16 groupId) const;
  /// The members for `intf` in the copies that mention `name`.
  PortVlanList membersNamed(const ComponentKey& key, const Pelto::String& name, IntfId intf) const;
  void addSingleDestination(PortVlanList& members, const ComponentKey& key, U16 groupId,
                            const Pelto::String& groupName) const;
  IntfId singleDestinationPort(const DestinationId& destination, const Pelto::String& groupName) const;

  Inputs in_;
};

}  // namespace Hardware::Duve::Mivo
