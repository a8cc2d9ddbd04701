#pragma once

#include "DuveMivo/tap/nexthop/TapAggNexthopGroupTypes.h"
#include "platform/entities/MivoStatus.h"
#include "platform/entities/MulticastGroup.h"
#include "platform/reactive/Oyx.h"

namespace TapAgg {
struct HwConfig;
struct TapAggInternalNexthopGroupMap;
}  // namespace TapAgg

namespace Hardware::Duve::Mivo {

class TapAggDuvoHelper;

/// Gives every TAP source whose action is a set of nexthop groups, a tap port or a policy class, its destination in
/// `MivoStatus`, with a version that rises with every change. A source's way, stage by stage:
///
///   1. Its configuration makes the pairs of source and group, and asks for each group.    SourceStages.cpp
///   2. Each pair gets the group's designated via; any change asks for the destination.    ViaStages.cpp
///   3. Several groups: a component id, and a multicast request with a member for the via
///      of each group. Members whose via has gone leave the request.                       McastStages.cpp,
///      ViaStages.cpp
///   4. The destination: the one group's nexthop index, or the multicast group that the
///      service answers with.                                                              DestinationStages.cpp
///
/// The three lists of the local store are inputs as well, so that a stage's write there reaches the next stage before
/// the write returns: the order of a stage's writes is the order of what follows from them.
class NexthopGroupDestinationSm : public Oyx::Machine {
 public:
  struct Inputs {
    Pelto::Ptr<MivoStatus> mivoStatus;
    Pelto::Ptr<Nox::NexthopGroupConfig> nhgConfig;
    Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus;
    Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir;
    Pelto::Ptr<const TapAgg::HwConfig> tapAggHwConfig;
    Pelto::Ptr<Multicast::Group::Config> mcastConfig;
    Pelto::Ptr<const Multicast::Group::Status> mcastStatus;
    Pelto::Ptr<const NexthopGroupHelper> helper;
    Pelto::Ptr<const TapAggDuvoHelper> duvoHelper;
    Pelto::Ptr<McastNhgSelection> mcastNhgSelection;
    Pelto::Ptr<Nox::NoxTapAgg::GroupAllocator> allocator;

    QEL_FIELDS(mivoStatus, nhgConfig, nhgStatus, tapAggPmapGroupConfigDir, tapAggHwConfig, mcastConfig, mcastStatus,
               helper, duvoHelper, mcastNhgSelection, allocator);
  };

  NexthopGroupDestinationSm(const Inputs& inputs, const Oyx::SmControl& duvoControl);

  struct PairTexts;

  /// For the show dump: the groups of each source, and the via chosen for each.
  Pelto::Ptr<const NexthopGroupLocalStore> localAttrStore() const { return store_; }

 private:
  using Sm = NexthopGroupDestinationSm;
  using String = Pelto::String;
  using IntfId = Vorin::IntfId;
  using GroupKey = Multicast::Group::GroupKey;
  using PortVlan = MrouteLib::PortVlan;
  using Via = Nox::NexthopGroupHwVia;
  using NhgListPtr = Pelto::Ptr<const NexthopGroupList>;
  template <class T>
  using Maybe = std::optional<T>;

  void declareInputs();
  void declareOutputs();

  // The pairs of source and group (SourceStages.cpp).
  void eventToTapStream(IntfId intfId, const String& nhgName, const Maybe<bool>& active);
  void eventToPolicyStream(const String& groupConfigName, const String& pmapCmapName,
                           const Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap>& nhgAction);
  void eventToUpdatePolicyStream(const String& pmapCmapName,
                                 const Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap>& nhgAction);
  /// The three local lists, and the request for the group.
  void addPair(const PairTexts& texts, const String& source, const String& nhgName);
  void removePair(const PairTexts& texts, const String& source, const String& nhgName);
  void writeGroup(const PairTexts& texts, const String& source, const String& nhgName, bool present);
  void writeSource(const PairTexts& texts, const String& source, const String& nhgName, bool present);
  void deleteVia(Oyx::Step target, const String& source, const String& nhgName);
  void updateRequest(Oyx::Step target, const String& nhgName);
  void runHeldRequestWithdrawals();

  // Vias and destination requests (ViaStages.cpp).
  void eventToSourceNhgConfigStream(const String& nhgName, const String& sourceName, bool added);
  void eventToPmapConfigStream(const String& sourceName);
  void eventToNhgStatusStream(const String& nhgName);
  void eventToNhgTypeStream(const String& nhgName);
  void eventToNhgViaStatusStream(const String& nhgName);
  void eventToNhgViaStream(const String& nhgName);
  void eventToNhgViaWriteStream(const String& nhgName, const Via& nhgHwVia, const String& sourceName);
  void eventToDestinationRequestStream(const String& sourceName);
  void runHeldDestinationRequests();
  Via designatedVia(const String& nhgName) const;
  void eventToNhgChosenViaStream(const String& sourceName, const String& nhgName);
  void eventToMcastCleanupStream(const String& nhgName, const String& sourceName);

  // A source with one group, and the publication of every destination (DestinationStages.cpp).
  void eventToOyx_pipeline3(const String& sourceName, const NhgListPtr& nhgList);
  void eventToOyx_pipeline11();
  /// Each path traces the entry as it names it.
  enum class Publication : U8 { singleGroup, multicast };
  void publish(const String& sourceName, const NexthopGroupList& nhgList, DestinationId destination, Publication path);
  void deleteDestination(const String& sourceName);
  /// Only a destination that is a multicast group.
  void deleteMulticastDestination(const String& sourceName);
  bool isTapPort(const String& sourceName) const;

  // A source with several groups (McastStages.cpp).
  void eventToOyx_pipeline0(const String& sourceName);
  void eventToOyx_pipeline1(const String& sourceName);
  void eventToOyx_pipeline4(const String& sourceName, const NhgListPtr& nhgList);
  void eventToOyx_pipeline7(U16 componentId, const String& sourceName, const NhgListPtr& nhgList);
  void eventToOyx_pipeline8(const String& sourceName, const NhgListPtr& nhgList, GroupKey mcastKey);
  void eventToOyx_pipeline10(bool hwViaUpdated, GroupKey mcastKey);
  void eventToOyx_pipeline2(GroupKey mcastKey);
  /// Whether the removal of the request is traced whatever it finds, or only when the request is there.
  enum class RequestRelease : U8 { announced, announcedIfFound };
  void releaseComponentId(const String& sourceName, U16 componentId, RequestRelease release);
  void withdrawUnprogrammedChoice(const String& nhgName);
  void writeMember(GroupKey mcastKey, const PortVlan& member, bool present);
  void eventToMcastResponseStream(GroupKey mcastKey);
  void eventToMcastStream(GroupKey mcastKey);
  static GroupKey mcastKeyOf(U16 componentId) {
    return {Multicast::Group::McastGroupKind::tapAggNexthopGroup, componentId};
  }
  static PortVlan memberOf(const Via& via) { return {via.l2Intf, via.outlif}; }

  const Pelto::Ptr<MivoStatus> mivoStatus_;
  const Pelto::Ptr<Nox::NexthopGroupConfig> nhgConfig_;
  const Pelto::Ptr<const Nox::NexthopGroupStatus> nhgStatus_;
  const Pelto::Ptr<const Qel::Dir> tapAggPmapGroupConfigDir_;
  const Pelto::Ptr<const TapAgg::HwConfig> tapAggHwConfig_;
  const Pelto::Ptr<Multicast::Group::Config> mcastConfig_;
  const Pelto::Ptr<const Multicast::Group::Status> mcastStatus_;
  const Pelto::Ptr<const NexthopGroupHelper> helper_;
  const Pelto::Ptr<const TapAggDuvoHelper> duvoHelper_;
  const Pelto::Ptr<McastNhgSelection> mcastNhgSelection_;
  const Pelto::Ptr<Nox::NoxTapAgg::GroupAllocator> allocator_;
  const Pelto::Ptr<NexthopGroupLocalStore> store_ = std::make_shared<NexthopGroupLocalStore>();
  /// The ids that the sources held when the machine started; one that reconciliation takes from its source is free.
  const std::map<String, U16> startingComponentIds_;

  /// Sources whose destination waits until every tap port and policy class has its whole list of groups.
  std::set<String> heldDestinationRequests_;
  /// Groups that no source scanned so far uses, whose requests wait for the same.
  std::set<String> heldRequestWithdrawals_;
  bool runningHeldRequests_ = false;

  Oyx::Stream<String, String, Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap>> policyStream_{
      *this, "policyStream", 0, &Sm::eventToPolicyStream};
  Oyx::Stream<IntfId, String, Maybe<bool>> tapStream_{*this, "tapStream", 1, &Sm::eventToTapStream};
  Oyx::Stream<String, String, bool> sourceNhgConfigStream_{*this, "sourceNhgConfigStream", 2,
                                                           &Sm::eventToSourceNhgConfigStream};
  Oyx::Stream<String, String> nhgChosenViaStream_{*this, "nhgChosenViaStream", 3, &Sm::eventToNhgChosenViaStream};
  Oyx::Stream<String> pmapConfigStream_{*this, "pmapConfigStream", 4, &Sm::eventToPmapConfigStream};
  Oyx::Stream<String> nhgStatusStream_{*this, "nhgStatusStream", 5, &Sm::eventToNhgStatusStream};
  Oyx::Stream<String> nhgViaStatusStream_{*this, "nhgViaStatusStream", 6, &Sm::eventToNhgViaStatusStream};
  Oyx::Stream<String> nhgTypeStream_{*this, "nhgTypeStream", 7, &Sm::eventToNhgTypeStream};
  Oyx::Stream<GroupKey> mcastResponseStream_{*this, "mcastResponseStream", 8, &Sm::eventToMcastResponseStream};

  // In the order of their ready flags; then the hold of the destination requests that the reconciled ones wait for.
  Oyx::Output featureFlagOutput_{*this, "multicastGroupRequestPtrFeatureFlagOutput"};
  Oyx::Output nexthopGroupListOutput_{*this, "nexthopGroupListNexthopGroupNameOutput"};
  Oyx::Output sourceNameForComponentOutput_{*this, "sourceNameForComponentOutput"};
  Oyx::Output sourceNameListOutput_{*this, "sourceNameListSourceNameOutput"};
  Oyx::CollectionOutput<String> chosenIntfOutput_{*this, "mcastNhgSelectionChosenIntfOutput"};
  Oyx::Output mvgreOutput_{*this, "vaveZirUzeNexthopGroupDestinationPtrMvgreOutput"};
  Oyx::Output hwViaListOutput_{*this, "hwViaListNhgHwViaOutput"};
  Oyx::NestedOutput<GroupKey, PortVlan> portVlanOutput_{*this, "mcastConfigRequestPortVlanOutput"};
  Oyx::Output versionNumOutput_{*this, "vaveZirUzeNexthopGroupDestinationPtrVersionNumOutput"};
  Oyx::Output programmedHwViaCacheOutput_{*this, "programmedHwViaCacheNhgHwViaOutput"};
  Oyx::Output requestIdOutput_{*this, "multicastGroupRequestPtrRequestIdOutput"};
  Oyx::CollectionOutput<String> tapDestinationOutput_{*this, "mivoStatusTapNexthopGroupDestinationOutput"};
  Oyx::CollectionOutput<String> policyDestinationOutput_{*this, "mivoStatusPolicyNexthopGroupDestinationOutput"};
  Oyx::Output destinationOutput_{*this, "vaveZirUzeNexthopGroupDestinationPtrDestinationOutput"};
  Oyx::CollectionOutput<String> nexthopGroupRequestOutput_{*this, "nhgConfigNexthopGroupRequestOutput"};
  Oyx::Output freeGroupBitmapOutput_{*this, "allocatorFreeGroupBitmapOutput"};
  Oyx::CollectionOutput<String> componentIdOutput_{*this, "mivoStatusSourceComponentIdMapOutput"};
  Oyx::Output heldDestinationRequestsOutput_{*this, "heldDestinationRequestsOutput"};
};

}  // namespace Hardware::Duve::Mivo
