/*
 * Declares a machine whose handlers are bound to streams and whose results leave through outputs.
 * A handler learns of a change, reads the current state from the inputs and the helper, and passes
 * the work to shared stages, such as the one for multicast requests. What can no longer be read
 * from the inputs, like the former group or system port id of something that changed, is kept in
 * `local_`, the caches and the binding maps. Groups to publish are queued for a poll. Member order
 * matters: inputs come first, then state, then the streams and outputs built on the machine.
 */
#pragma once

#include "DuveMivo/tap/query/TapAggTypes.h"
#include "platform/reactive/Oyx.h"

namespace PolicyMap {
// The header holds these types only through pointers, so a declaration is enough. A source file
// that names their fields, as `declareInputs()` does, needs the full definitions.
struct IntfConfig;
struct PolicyMapTypeConfig;
}  // namespace PolicyMap

namespace SchanAccel {
struct CoprocessorStatus;
}

namespace Hardware::DuveLag {
struct Status;
}

namespace Hardware::Duve {
// This is the type that plain `Status` means inside the class, since lookup goes outward from
// `Mivo` to `Duve`. The LAG status has the same short name and is therefore written
// `DuveLag::Status`.
struct Status;
}

namespace Hardware::Duve::Mivo {

// The helper is held as a pointer to const, and it is shared: another machine asks it the same
// question about single port support.
class TapAggDuvoHelper;

/// Turns the components of the forwarding information into what the chips need: a destination record in `MivoStatus`
/// for each TAP group, a multicast request for each group that one port cannot serve, and the list of each policy's tap
/// ports. A new group comes about in this order:
///
///   1. Its first source makes the record.                                        GroupStages.cpp
///   2. The tunnel agent gives the record an outlif.
///   3. The outlif starts the request, with one member for each tool port.        ToolStages.cpp, RequestStages.cpp
///   4. The service's answer, or the only tool port, becomes the destination.     RequestStages.cpp
///   5. A poll writes the outlif and raises the version that consumers watch.     GroupStages.cpp
///
/// SourceStages.cpp follows the ports behind the sources: LAG members, system port ids and policy bindings.
class TapAggForwardingSm : public Oyx::Machine {
 public:
  // The const in the pointer types shows the direction. The machine writes through three of them,
  // `groupComponentMap`, `mivoStatus` and `mcastConfig`, and reads the others.
  struct Inputs {
    Pelto::Ptr<const Status> duveStatus;
    Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus;
    Pelto::Ptr<const DuveLag::Status> lagStatus;
    Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo;
    Pelto::Ptr<GroupComponentMap> groupComponentMap;
    Pelto::Ptr<MivoStatus> mivoStatus;
    Pelto::Ptr<const TapAggDuvoHelper> helper;
    Pelto::Ptr<Multicast::Group::Config> mcastConfig;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> pmapConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> ivrelConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> pmapTapAggIntfConfig;
    Pelto::Ptr<const PolicyMap::IntfConfig> ivrelTapAggIntfConfig;
    Pelto::Ptr<const SchanAccel::CoprocessorStatus> coprocessorStatus;

    // Names the same fields as the declarations above, so a new input has to be added in both
    // places.
    QEL_FIELDS(duveStatus, tunnelStatus, lagStatus, fwdInfo, groupComponentMap, mivoStatus, helper, mcastConfig,
               mcastStatus, pmapConfig, ivrelConfig, pmapTapAggIntfConfig, ivrelTapAggIntfConfig, coprocessorStatus);
  };

  // Ends by starting the machine, so a caller has no separate step to run.
  TapAggForwardingSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);

 private:
  using Sm = TapAggForwardingSm;
  using String = Pelto::String;
  using IntfId = Vorin::IntfId;
  using GroupId = VaveZirUze::GroupId;
  using GroupKey = Multicast::Group::GroupKey;
  using PortVlan = MrouteLib::PortVlan;
  using ComponentKey = Nox::NoxTapAgg::ComponentKey;
  using ComponentPtr = Pelto::Ptr<const Nox::NoxTapAgg::Component>;
  using DestinationPtr = Pelto::Ptr<Destination>;
  // In the streams an empty value stands for an entry that has gone. A system port event without
  // an id, for example, is handled as a removal.
  template <class T>
  using Maybe = std::optional<T>;

  /// The policy that applies to a port. A policy map and a traffic policy may have the same name.
  struct Policy {
    String name;
    // Part of the identity of a policy, not a detail: without it, two policies of the same name
    // but of different kinds could not be told apart.
    bool isIvrel = false;

    // Gives the name alone, so two policies that differ only in `isIvrel` give the same string.
    const String& stringValue() const { return name; }
  };

  /// The groups under which a source and a component were last seen.
  struct OldGroups {
    // The two can differ. If a source moves from the component of group 5 to the known component
    // of group 7, the source was last seen under 5 and the component under 7. If a component's id
    // changes from 5 to 6, both give 5. Either is empty for something not seen before.
    Maybe<GroupId> bySource;
    Maybe<GroupId> byKey;
  };

  // Working state that belongs to this machine and not to the shared status. Each field has an
  // output of its own below, so it takes part in the same waiting rules as the published results.
  struct LocalAttrStore {
    /// The outlif last requested for a tool port in a group.
    Qel::Map<GroupIdToolPortPair, U32> outlifCache;
    /// The last id that each port had.
    Qel::Map<IntfId, SystemPhyPortId> sppidCache;
    // Leads from a group id back to its component, which the outlif stream needs because it
    // delivers only the id. The ids of action sets are looked up in `asetGroupIdMap` first, and
    // this map is asked only when that finds nothing.
    Qel::Map<GroupId, ComponentKey> groupIdMap;
    /// The records that wait for the poll.
    Qel::Set<GroupId> groupProcessList;
    /// The action set whose group this is.
    Qel::Map<GroupId, String> asetGroupIdMap;
    /// The key of each component's request, while it has one.
    Qel::Map<ComponentKey, GroupKey> mcastKeyMap;
    Qel::Attr<bool> outlifUpdated;
    Qel::Attr<bool> destinationSourceUpdated;
  };

  // The graph, and the streams that deliver nothing but whose scans hold outputs back (TapAggForwardingSm.cpp).
  void declareInputs();
  // Names streams in its waiting rules, and the constructor calls it after `declareInputs()` has
  // bound them.
  void declareOutputs();
  void eventToGroupAllocatorGroupIdStream(const ComponentKey& key);
  void eventToNullComponentSourceKeyMapStream();
  void eventToNullDestinationKeyMapStream();
  void eventToTapAggPolicyConfigPmapStream(const String& policyName);
  void eventToTapAggPolicyConfigIvrelStream(const String& policyName);

  // Destination records (GroupStages.cpp).
  void eventToGroupAllocatorSourceStream(const ComponentKey& key, const String& source);
  void eventToGroupAllocatorVersionStream(const ComponentKey& key);
  void eventToGroupAllocatorInputStream(const ComponentKey& key, const String& source, bool lagMemberDeleted);
  void eventToGroupAllocatorCleanupStream(const ComponentKey& key, const String& source);
  bool leaveOldGroup(const String& source, GroupId oldGroupId);
  void deleteUnusedGroups(bool deleteOldGroupId, const ComponentPtr& component, const OldGroups& old);
  void eventToGroupAllocatorCreateStream(const ComponentKey& key, const String& source, bool lagMemberDeleted);
  // An empty `groupId` means that the action set's entry has gone. What the id was must then come
  // from `groupOfActionSet_` or `asetGroupIdMap`.
  void eventToActionSetGroupIdStream(const String& asetName, Maybe<U16> groupId);
  void eventToActionSetComponentUpdateStream(const ComponentKey& key, const ComponentPtr& component);
  // Works on the groups gathered in `groupProcessList`. That is a set, so a group queued three
  // times between two polls is in it once.
  void eventToGroupProcessor();
  void requestWithStandingOutlif(GroupId groupId);
  /// The component that holds this id now; null if none does.
  ComponentPtr componentOfGroup(GroupId groupId) const;
  // `target` is a label for the place being written, as in `queueGroup("groupProcessList[ groupId
  // ]", groupId)`; the methods below that take a step use it alike.
  DestinationPtr createRecord(Oyx::Step target, GroupId groupId);
  void deleteRecord(Oyx::Step target, GroupId groupId);
  void writeEdits(Destination& record, Bridging::IdentityTuple identityTag, const Vorin::EthAddrTuple& macAddress,
                  Bridging::Dot1qStrip dot1qStrip);
  void writeGroupName(Oyx::Step target, const DestinationPtr& record, const String& source, bool present);
  void writeSourcePort(Oyx::Step target, const DestinationPtr& record, SystemPhyPortId sppid, bool present);
  void raiseVersion(Destination& record);
  void queueGroup(Oyx::Step target, GroupId groupId);

  // The ports behind the sources (SourceStages.cpp).
  void eventToSystemPhyPortIdSourceStream(IntfId intfId, Maybe<SystemPhyPortId> sppid);
  // Records list their sources by system port id, not by interface. When a port's id goes or
  // changes, the entry made for it can be found only by the old id, which is why both are passed.
  void reconcileSourcePort(const ComponentKey& key, const String& source, IntfId intfId, Maybe<SystemPhyPortId> sppid,
                           Maybe<SystemPhyPortId> oldSppid);
  void eventToLagMemberIdStream(IntfId lagIntfId, IntfId memberIntfId, Maybe<LagMemberId> maybeLagMemberId);
  void eventToComponentSourceKeyMapStream(const String& source, const Maybe<ComponentKey>& maybeKey);
  // `maybeMemberIntfId` is a plain `IntfId`, not an optional. Such an id can be tested like a
  // bool, which is how an absent interface shows.
  void eventToLagMemberUpdateDefaultForwardingStream(IntfId lagIntfId, IntfId maybeMemberIntfId, bool lagMemberDeleted);
  void eventToLagMemberPolicyStream(IntfId lagIntfId, IntfId memberIntfId, Maybe<LagMemberId> maybeLagMemberId);
  void eventToTapAggIntfConfigPolicyMapStream(IntfId tapPort, const Maybe<String>& maybePolicyName);
  void eventToTapAggIntfConfigIvrelStream(IntfId tapPort, const Maybe<String>& maybePolicyName);
  // Takes the kind as a flag because a port and a policy name do not say which configuration they
  // came from.
  void handleBinding(IntfId intfId, const Maybe<String>& maybePolicyName, bool isIvrel);
  void eventToTapAggIntfConfigStream(IntfId tapPort, const Maybe<String>& maybePolicyName, bool isIvrel,
                                     bool lagMemberDeleted);
  Maybe<Policy> boundPolicy(IntfId intfId) const;
  Maybe<Policy> portPolicy(IntfId tapPort, bool lagMemberDeleted) const;
  void leavePolicy(IntfId tapPort, const Policy& policy, bool lagMemberDeleted);
  void joinPolicy(IntfId tapPort, const Policy& policy);
  void reconcilePolicyPort(IntfId intfId, Maybe<SystemPhyPortId> sppid, Maybe<SystemPhyPortId> oldSppid);
  /// Whether a name in the record's `groupNameSet` stands for the port: its own, its LAG's (unless `viaLag` is false)
  /// or a class of its policy.
  bool sendsTo(const Destination& record, IntfId intfId, bool viaLag = true) const;

  // What changes the members of a request (ToolStages.cpp).
  void eventToToolPortEnabledStream(IntfId intfId);
  // An empty `maybeAdded` means that the port has left the tool group, and the request is then
  // told `added` = false. A name with no destination key map, or a key whose component is gone, is
  // passed over.
  void eventToToolGroupUpdateStream(const String& groupName, IntfId toolPort, Maybe<bool> maybeAdded);
  // Also runs the LAG stage for the port's parent LAG, but only after the initial scan, during
  // which the LAG stream delivers the members itself.
  void eventToSystemPhyPortIdStream(IntfId intfId, Maybe<SystemPhyPortId> sppid);
  // Whether this is an addition is read from the LAG as it stands, not from the event;
  // `memberIntfId` serves only the traces. When a LAG of two loses one member, it is not empty, so
  // the components get their full member lists as an addition. When it loses the second, the
  // members that name the LAG are removed.
  void eventToLagStatusStream(IntfId lagIntfId, IntfId memberIntfId);
  // With an outlif, the component's full member list is requested. Without one, the members that
  // the request still holds are taken out, and the request stage runs even if there are none, so
  // that a record with a single destination is cleared as well.
  void eventToOutlifGroupIdStream(GroupId groupId, const Maybe<GroupIdOutlifMap>& maybeOutlifMap);
  void eventToSinglePortSupportStream();
  void eventToCoprocessorStatusStream();
  // Reached through the watch on the helper's answer, not from a stream. It does nothing during
  // the initial scan; after that it offers every component its current members again, so that each
  // can change between a request and a single port.
  void handleSinglePortSupport();
  // Defined in ToolStages.cpp, so it can be instantiated only there. Keys whose component is gone
  // are skipped, and `stage` can rely on a component that is not null.
  template <class Stage>
  void forEachComponentOf(IntfId toolPort, const Stage& stage) const;
  // The two directions are not symmetrical. An addition gives all members of the component, so a
  // port that was already requested appears again; a removal gives only those that belong to
  // `toolPort`.
  PortVlanList membersAffected(const ComponentKey& key, IntfId toolPort, bool added) const;
  // Drops an empty list, as for a group that has no outlif yet. A caller for which a removal
  // matters even with no members to name has to call `eventToMcastRequestStream` directly.
  void requestUnlessEmpty(const ComponentKey& key, U16 groupId, const PortVlanList& portVlans, bool added);

  // Multicast requests and their answers (RequestStages.cpp).
  void eventToMcastRequestStream(const ComponentKey& key, U16 groupId, const PortVlanList& portVlans, bool added);
  void dropMembersWithOldOutlifs(GroupKey mcastKey, const PortVlanList& portVlans);
  void syncMembers(GroupKey mcastKey, const PortVlanList& currentPortVlans);
  void writeMember(Oyx::Step target, GroupKey mcastKey, const PortVlan& member, bool present);
  void submitRequest(const ComponentKey& key, const Pelto::Ptr<Multicast::Group::Request>& request);
  void publishWithoutRequest(const ComponentKey& key, GroupId groupId);
  // `groupId` is empty when the component has gone, so the request has to be found through the
  // key, for which `mcastKeyMap` is kept.
  void eventToComponentRemovalMcastStream(const ComponentKey& key, Maybe<U16> groupId);
  void withdrawRequestOfOldId(const ComponentKey& key, U16 groupId);
  bool handOverRequest(const ComponentKey& key, GroupKey mcastKey);
  // Gets no more than the key, so the answer has to be read from `mcastStatus_`, and may be newer
  // than the change that led here.
  void eventToMcastResponseStream(GroupKey key);

  // The inputs stand before the state, streams and outputs because members are built in this order
  // and destroyed in reverse. They are thus set before any stream exists and outlive all of them.
  const Pelto::Ptr<const Status> duveStatus_;
  const Pelto::Ptr<const TapAggTunnelStatus> tunnelStatus_;
  const Pelto::Ptr<const DuveLag::Status> lagStatus_;
  const Pelto::Ptr<const Nox::NoxTapAgg::ForwardingInformation> fwdInfo_;
  const Pelto::Ptr<GroupComponentMap> groupComponentMap_;
  const Pelto::Ptr<MivoStatus> mivoStatus_;
  const Pelto::Ptr<const TapAggDuvoHelper> helper_;
  const Pelto::Ptr<Multicast::Group::Config> mcastConfig_;
  const Pelto::Ptr<const Multicast::Group::Status> mcastStatus_;
  const Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> pmapConfig_;
  const Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> ivrelConfig_;
  const Pelto::Ptr<const PolicyMap::IntfConfig> pmapTapAggIntfConfig_;
  const Pelto::Ptr<const PolicyMap::IntfConfig> ivrelTapAggIntfConfig_;
  const Pelto::Ptr<const SchanAccel::CoprocessorStatus> coprocessorStatus_;

  LocalAttrStore local_;
  // These caches hold the group or policy last seen for a key, which a stream that delivers only
  // the new value does not tell. `traceHandle()` can be called here because the base class is
  // complete before the members are built.
  Oyx::Cache<String, GroupId> groupOfSource_{traceHandle()};
  Oyx::Cache<ComponentKey, GroupId> groupOfKey_{traceHandle()};
  Oyx::Cache<String, U16> groupOfActionSet_{traceHandle()};
  Oyx::Cache<IntfId, Policy> policyOfPort_{traceHandle()};
  /// The bindings as their streams have delivered them; a replayed deletion is still in the configuration.
  std::map<IntfId, String> pmapBinding_;
  // Separate from `pmapBinding_`, so that a port can be bound in both configurations and losing
  // one binding leaves the other in place.
  std::map<IntfId, String> ivrelBinding_;
  std::size_t oldGroupListLength_ = 0;

  // The numbers given to the streams run from 0 to 23 with none used twice, and the declarations
  // do not follow their order.
  Oyx::Stream<IntfId, IntfId, Maybe<LagMemberId>> lagMemberPolicyStream_{*this, "lagMemberPolicyStream", 22,
                                                                         &Sm::eventToLagMemberPolicyStream};
  Oyx::Stream<String> tapAggPolicyConfigPmapStream_{*this, "tapAggPolicyConfigPmapStream", 20,
                                                    &Sm::eventToTapAggPolicyConfigPmapStream};
  Oyx::Stream<IntfId, Maybe<String>> tapAggIntfConfigPolicyMapStream_{*this, "tapAggIntfConfigPolicyMapStream", 18,
                                                                      &Sm::eventToTapAggIntfConfigPolicyMapStream};
  Oyx::Stream<IntfId> toolPortEnabledStream_{*this, "toolPortEnabledStream", 17, &Sm::eventToToolPortEnabledStream};
  Oyx::Stream<> coprocessorStatusStream_{*this, "coprocessorStatusStream", 15, &Sm::eventToCoprocessorStatusStream};
  Oyx::Stream<> singlePortSupportStream_{*this, "singlePortSupportStream", 14, &Sm::eventToSinglePortSupportStream};
  Oyx::Stream<IntfId, IntfId> lagStatusStream_{*this, "lagStatusStream", 13, &Sm::eventToLagStatusStream};
  // A `Backlog` names in `Keys` the arguments that identify an entry, apart from the value that
  // follows. Here there are neither, so the handler takes no arguments.
  Oyx::Backlog<Oyx::Keys<>> nullDestinationKeyMapStream_{*this, "nullDestinationKeyMapStream", 16,
                                                         &Sm::eventToNullDestinationKeyMapStream};
  Oyx::Stream<String> tapAggPolicyConfigIvrelStream_{*this, "tapAggPolicyConfigIvrelStream", 21,
                                                     &Sm::eventToTapAggPolicyConfigIvrelStream};
  Oyx::Backlog<Oyx::Keys<IntfId>, Maybe<SystemPhyPortId>> systemPhyPortIdStream_{*this, "systemPhyPortIdStream", 12,
                                                                                 &Sm::eventToSystemPhyPortIdStream};
  Oyx::Stream<IntfId, IntfId, Maybe<LagMemberId>> lagMemberIdStream_{*this, "lagMemberIdStream", 3,
                                                                     &Sm::eventToLagMemberIdStream};
  Oyx::Stream<> nullComponentSourceKeyMapStream_{*this, "nullComponentSourceKeyMapStream", 6,
                                                 &Sm::eventToNullComponentSourceKeyMapStream};
  Oyx::Stream<GroupKey> mcastResponseStream_{*this, "mcastResponseStream", 23, &Sm::eventToMcastResponseStream};
  Oyx::Stream<String, Maybe<ComponentKey>> componentSourceKeyMapStream_{*this, "componentSourceKeyMapStream", 4,
                                                                        &Sm::eventToComponentSourceKeyMapStream};
  Oyx::Stream<IntfId, Maybe<String>> tapAggIntfConfigIvrelStream_{*this, "tapAggIntfConfigIvrelStream", 19,
                                                                  &Sm::eventToTapAggIntfConfigIvrelStream};
  Oyx::Stream<ComponentKey> groupAllocatorVersionStream_{*this, "groupAllocatorVersionStream", 2,
                                                         &Sm::eventToGroupAllocatorVersionStream};
  // Group name and port together form the key, because one port can be in several tool groups and
  // each membership changes by itself.
  Oyx::Backlog<Oyx::Keys<String, IntfId>, Maybe<bool>> toolGroupUpdateStream_{*this, "toolGroupUpdateStream", 9,
                                                                              &Sm::eventToToolGroupUpdateStream};
  Oyx::Stream<ComponentKey, String> groupAllocatorSourceStream_{*this, "groupAllocatorSourceStream", 1,
                                                                &Sm::eventToGroupAllocatorSourceStream};
  Oyx::Stream<ComponentKey> groupAllocatorGroupIdStream_{*this, "groupAllocatorGroupIdStream", 0,
                                                         &Sm::eventToGroupAllocatorGroupIdStream};
  Oyx::Stream<String, Maybe<U16>> actionSetGroupIdStream_{*this, "actionSetGroupIdStream", 8,
                                                          &Sm::eventToActionSetGroupIdStream};
  Oyx::Backlog<Oyx::Keys<GroupId>, Maybe<GroupIdOutlifMap>> outlifGroupIdStream_{*this, "outlifGroupIdStream", 11,
                                                                                 &Sm::eventToOutlifGroupIdStream};
  Oyx::Stream<IntfId, Maybe<SystemPhyPortId>> systemPhyPortIdSourceStream_{*this, "systemPhyPortIdSourceStream", 5,
                                                                           &Sm::eventToSystemPhyPortIdSourceStream};
  Oyx::Stream<ComponentKey, ComponentPtr> actionSetComponentUpdateStream_{*this, "actionSetComponentUpdateStream", 7,
                                                                          &Sm::eventToActionSetComponentUpdateStream};
  // Outputs can wait for the poll just as they wait for a stream, and the version, the outlif and
  // the queue do so.
  Oyx::Poll groupProcessor_{*this, "groupProcessor", 0.25, &Sm::eventToGroupProcessor};
  Oyx::Backlog<Oyx::Keys<ComponentKey>, Maybe<U16>> componentRemovalMcastStream_{
      *this, "componentRemovalMcastStream", 10, &Sm::eventToComponentRemovalMcastStream};

  Oyx::Output mcastKeyMapOutput_{*this, "mcastKeyMapOutput"};
  Oyx::Output featureFlagOutput_{*this, "multicastGroupRequestPtrFeatureFlagOutput"};
  Oyx::Output outlifUpdatedOutput_{*this, "outlifUpdatedOutput"};
  // Keyed by request and then by member, so that a single member can be withdrawn while the rest
  // of its request stays.
  Oyx::NestedOutput<GroupKey, PortVlan> portVlanOutput_{*this, "mcastConfigRequestPortVlanOutput"};
  Oyx::Output outlifOutput_{*this, "hardwareDuveMivoDestinationPtrOutlifOutput"};
  Oyx::Output outlifCacheOutput_{*this, "outlifCacheOutput"};
  Oyx::Output sppidCacheOutput_{*this, "sppidCacheOutput"};
  Oyx::Output destinationSourceUpdatedOutput_{*this, "destinationSourceUpdatedOutput"};
  // Reconciled inside each record, so it depends on `recordOutput_` having settled which records
  // there are.
  Oyx::InEntryOutput<Destination, SystemPhyPortId> sourceOutput_{*this, "hardwareDuveMivoDestinationPtrSourceOutput"};
  Oyx::NestedOutput<String, IntfId> policyTapPortOutput_{*this, "groupComponentMapPolicySourceTapPortOutput"};
  Oyx::Output actionSetSinglePortOutput_{*this, "hardwareDuveMivoDestinationPtrActionSetSinglePortDestGroupIdOutput"};
  Oyx::InEntryOutput<Destination, String> groupNameSetOutput_{*this,
                                                              "hardwareDuveMivoDestinationPtrGroupNameSetOutput"};
  // Covers the records as a whole, while the outputs named after a field of the record deal with
  // that field alone.
  Oyx::CollectionOutput<GroupId> recordOutput_{*this, "mivoStatusDestinationOutput"};
  Oyx::Output versionNumOutput_{*this, "hardwareDuveMivoDestinationPtrVersionNumOutput"};
  Oyx::Output groupIdMapOutput_{*this, "groupIdMapOutput"};
  Oyx::Output requestIdOutput_{*this, "multicastGroupRequestPtrRequestIdOutput"};
  Oyx::Output dummyOutput_{*this, "dummyOutput"};
  Oyx::Output destinationOutput_{*this, "hardwareDuveMivoDestinationPtrDestinationOutput"};
  Oyx::Output identityTagOutput_{*this, "hardwareDuveMivoDestinationPtrIdentityTagOutput"};
  Oyx::Output asetGroupIdMapOutput_{*this, "asetGroupIdMapOutput"};
  Oyx::Output macAddressOutput_{*this, "hardwareDuveMivoDestinationPtrMacAddressOutput"};
  Oyx::Output groupProcessListOutput_{*this, "groupProcessListOutput"};
  Oyx::Output dot1qStripOutput_{*this, "hardwareDuveMivoDestinationPtrDot1qStripOutput"};
};

}  // namespace Hardware::Duve::Mivo
