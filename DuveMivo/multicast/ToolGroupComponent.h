#pragma once

#include "DuveMivo/multicast/GroupComponent.h"
#include "DuveMivo/multicast/ToolGroup.h"
#include "platform/duve/DestinationId.h"

// The multicast components of TAP tool groups, their truncation snoop profiles, and their manager.

namespace Hardware::Duve::Mivo {

struct FapIdList;

/// A tool group, and the type under which it uses a component. The default is null.
struct GroupAndCompType {
  VaveZirUze::GroupId groupId{};
  ToolGroupComponentType compType = compTypeRegular;

  QEL_FIELDS(groupId, compType);
  auto operator<=>(const GroupAndCompType&) const = default;
  explicit operator bool() const { return *this != GroupAndCompType{}; }
};

/// The snoop profile that an egress-truncation component uses on one FAP, and the tool groups that need it there.
class SnoopRefCount : public Pelto::Node {
 public:
  explicit SnoopRefCount(FapId fapId) : fapId_(fapId) {}

  FapId fapId() const { return fapId_; }
  QEL_ATTR(SnoopProfile, snoopProfile);
  /// Every writer stores true.
  QEL_MAP(GroupAndCompType, bool, ref);
  /// Answers the value removed; false if there was none.
  bool refDel(const GroupAndCompType& pair);
  std::size_t refs() const { return ref.size(); }

 private:
  const FapId fapId_;
};

/// The multicast group that carries a tool group's traffic of one type, shared by every tool group that needs the same
/// key. Its request holds each member with its outlif.
class ToolGroupComponent : public McastComponent {
 public:
  ToolGroupComponent(McastComponentId componentId, Pelto::Ptr<DuveMivoCommonData> smcd, DuveMivoMcastSm* mcastSm,
                     Pelto::Ptr<TapAggHelperStatus> helperStatus);
  ~ToolGroupComponent() override;

  /// Not counted: the status holds the tool groups, which hold their components.
  TapAggHelperStatus* helperStatus() const { return helperStatus_; }

  /// The tool groups bound to the component; every writer stores true. The component is in use while there is one.
  QEL_MAP(VaveZirUze::GroupId, bool, toolGroup);
  /// Answers the value removed; false if there was none.
  bool toolGroupDel(VaveZirUze::GroupId groupId);

  /// By FAP, while the component truncates in the traffic manager.
  const std::map<FapId, Pelto::Ptr<SnoopRefCount>>& snoopRefCount() const { return snoopRefCount_; }
  Pelto::Ptr<SnoopRefCount> snoopRefCount(FapId fapId) const;
  /// The FAP's entry; a new one has no profile and no references.
  Pelto::Ptr<SnoopRefCount> snoopRefCountIs(FapId fapId);
  Pelto::Ptr<SnoopRefCount> snoopRefCountDel(FapId fapId);
  void snoopRefCountDelAll() { snoopRefCount_.clear(); }

  void doRequestMcastGroup() override;
  /// Republishes every tool group bound to the component.
  void updateDestination() override;
  /// Whether every member of the first bound tool group has its outlif.
  bool verifyMemberPorts() override;
  bool compInUse() override { return !toolGroup.empty(); }
  /// Gives back the snoop profiles that are still held.
  void doCleanup() override;
  void handleInitialized() override;

  /// Adds one member, with the outlif of `toolPort`, unless it has none.
  void doAddPortToRequest(Multicast::Group::Request& request, Vorin::IntfId toolPort,
                          Vorin::IntfId toolPortOrLagPortMember, VaveZirUze::GroupId groupId);
  void addToolGroupPortsToRequest(const ToolGroup& toolGroup, Multicast::Group::Request& request);
  /// Whether a hardware LAG of the first bound tool group is a member.
  bool componentIncludesHwLag() const;

  // Truncation snoop profiles.
  bool usingTmTruncation() const { return !snoopRefCount_.empty(); }
  /// Adds the group's references on the listed FAPs, which must have entries, and gives a FAP without a profile
  /// `snoopProfile`. False when some FAP is left without one.
  bool addOrUpdateToolGroupTmTruncation(VaveZirUze::GroupId groupId, ToolGroupComponentType compType,
                                        const FapIdList& fapIdList, SnoopProfile snoopProfile);
  void removeToolGroupTmTruncation(VaveZirUze::GroupId groupId, ToolGroupComponentType compType);
  /// Keeps the group's references on the FAPs that `fapIdExcludeList` holds, if it is given.
  void removeToolGroupTmTruncationInternal(VaveZirUze::GroupId groupId, ToolGroupComponentType compType,
                                           const FapIdList* fapIdExcludeList);
  /// Gives back the profiles of FAPs that no group references.
  void releaseSnoopProfiles(const FapIdList& fapIdList);
  void releaseUnusedSnoopProfiles();
  /// Takes the profile that an earlier run of the agent used on the FAP.
  void forceSetSnoopProfile(FapId fapId, SnoopProfile snoopProfile);

 private:
  /// The first bound tool group.
  Pelto::Ptr<ToolGroup> firstToolGroup() const;
  bool hasOutlif(Vorin::IntfId intf) const;

  TapAggHelperStatus* const helperStatus_;
  std::map<FapId, Pelto::Ptr<SnoopRefCount>> snoopRefCount_;
};

/// The components of TAP aggregation, kind 19, and how tool groups are bound to them.
class TapAggComponentManager : public ComponentManager {
 public:
  TapAggComponentManager(Pelto::Ptr<DuveMivoCommonData> smcd, Pelto::Ptr<TapAggHelperStatus> helperStatus,
                         DuveMivoMcastSm* mcastSm)
      : ComponentManager(std::move(smcd), std::move(helperStatus), mcastSm) {}

  Multicast::Group::McastGroupKind mcastGroupKind() const override { return Multicast::Group::McastGroupKind::tapAgg; }
  Pelto::Ptr<McastComponent> doCreateComponent(McastComponentId componentId) override;

  /// Gives the group a component of the type for the key. An empty member list leaves it without one, and so does the
  /// lack of a free component id.
  void setOrUpdateCompForGroup(ToolGroup& toolGroup, ToolGroupComponentType compType, const IntfIdList& intfList,
                               Bridging::IdentityTuple idTag, Bridging::Dot1qStrip dot1qStrip);
  void unsetCompForGroup(ToolGroup& toolGroup, ToolGroupComponentType compType);
  void bindGroupToComponent(ToolGroupComponent& comp, const ToolGroup& toolGroup);
  /// Releases the component when it was its last group.
  void unbindGroupFromComponent(ToolGroupComponent& comp, const ToolGroup& toolGroup);

  /// The collected component that owns the multicast group of `destId`; null if none does.
  Pelto::Ptr<ToolGroupComponent> findGcComponentFromMcastId(DestinationId destId) const;
  /// The collected component with that profile on the FAP; null if none has it.
  McastComponentId findGcComponentIdFromSnoopProfile(FapId fapId, SnoopProfile snoopProfile) const;
  void releaseUnusedSnoopProfiles();
};

}  // namespace Hardware::Duve::Mivo
