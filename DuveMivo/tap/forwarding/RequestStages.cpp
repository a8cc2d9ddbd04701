// The stages that keep each group's request with the multicast service, and take up its answers.

#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"

namespace Hardware::Duve::Mivo {

namespace {

constexpr auto tapAggKind = Multicast::Group::McastGroupKind::tapAgg;
constexpr const char* memberTarget = "mcastConfig.request[ mcastKey ].portVlan[ portVlan ]";

}  // namespace

// Whatever `portVlans` says, the request is also brought in line with all that the component reaches now.
void TapAggForwardingSm::eventToMcastRequestStream(const ComponentKey& key, U16 groupId, const PortVlanList& portVlans,
                                                   bool added) {
  TRACE(7,
        "mcastRequestStream = merge( toolPortEnabledStream, toolGroupUpdateStream, componentRemovalMcastStream, "
        "oyx_pipeline11, oyx_pipeline14, oyx_pipeline17, singlePortSupportStream, coprocessorStatusStream, "
        "nullDestinationKeyMapStream ): key={} groupId={} portVlans={} added={}",
        key, groupId, portVlans, added);
  TRACE(5, "mcastRequestStream: key {}, groupId {}, portVlans {}, added {}", key, groupId, portVlans, added);
  withdrawRequestOfOldId(key, groupId);
  const GroupKey mcastKey{tapAggKind, groupId};
  into("outlifUpdated").write(local_.outlifUpdated, false);
  if (added) {
    dropMembersWithOldOutlifs(mcastKey, portVlans);
  }

  // The action sets of a component that has gone may live on in its successor, but it reaches nothing through them.
  const PortVlanList current = fwdInfo_->componentHas(key) ? helper_->getPortVlansForComponentKey(key) : PortVlanList();
  if (current) {
    syncMembers(mcastKey, current);
  }
  if (portVlans) {
    flatten("portVlans.portVlan", portVlans.portVlan, [&](const auto& entry) {
      const PortVlan& member = entry.first;
      TRACE(5, "mcastRequestStream: port {}, outlif {}", member.intf, member.vlan);
      // A port that leaves one of the component's tool groups may still be in another. One that joins is a member
      // only where the component's own walk would count it: a port on no FAP, or a LAG without members on one, takes
      // no copy. A restart finds the groups' outlifs standing, so their tool ports join with them.
      if (added || !current.portVlan.contains(member)) {
        writeMember(memberTarget, mcastKey, member, added && helper_->isValidToolPort(member.intf));
      }
    });
  }
  writeMember("mcastConfig.request[ mcastKey ].portVlan[ portVlanToRemove ]", mcastKey,
              helper_->getPortVlanToRemove(mcastConfig_->request(mcastKey)), false);

  if (const auto request = mcastConfig_->request(mcastKey)) {
    submitRequest(key, request);
  } else {
    publishWithoutRequest(key, GroupId(groupId));
  }
}

void TapAggForwardingSm::dropMembersWithOldOutlifs(GroupKey mcastKey, const PortVlanList& portVlans) {
  flatten("portVlans.portVlan", portVlans.portVlan, [&](const auto& entry) {
    const auto& [member, groupId] = entry;
    const GroupIdToolPortPair groupIdToolPort{member.intf, GroupId(groupId)};
    const Maybe<U32> oldOutlif = local_.outlifCache.get(groupIdToolPort);
    if (oldOutlif && *oldOutlif != member.vlan) {
      into("outlifUpdated").write(local_.outlifUpdated, true);
      writeMember("mcastConfig.request[ mcastKey ].portVlan[ oldPortVlan ]", mcastKey, {member.intf, *oldOutlif},
                  false);
    }
    into("outlifCache[ groupIdToolPort ]", groupIdToolPort).write(local_.outlifCache, member.vlan);
  });
}

// Additions come first: a request that loses its last member goes, and its multicast id with it.
void TapAggForwardingSm::syncMembers(GroupKey mcastKey, const PortVlanList& currentPortVlans) {
  flatten("currentPortVlans.portVlan", currentPortVlans.portVlan, [&](const auto& entry) {
    const PortVlan& member = entry.first;
    TRACE(5, "mcastRequestStream: add existing port {}, outlif {}", member.intf, member.vlan);
    writeMember(memberTarget, mcastKey, member, !helper_->isEmptyLag(member.intf));
  });
  if (const auto request = mcastConfig_->request(mcastKey)) {
    flatten("request.portVlan", request->portVlan, [&](const PortVlan& member) {
      writeMember(memberTarget, mcastKey, member, currentPortVlans.portVlan.contains(member));
    });
  }
}

// A request exists while it has members.
void TapAggForwardingSm::writeMember(Oyx::Step target, GroupKey mcastKey, const PortVlan& member, bool present) {
  portVlanOutput_.seenIs(mcastKey, member);
  if (present) {
    into(target, mcastKey, member).write(mcastConfig_->requestIs(mcastKey)->portVlan, true);
  } else if (const auto request = mcastConfig_->request(mcastKey)) {
    into(target, mcastKey, member).write(request->portVlan, std::nullopt);
    if (request->portVlan.empty()) {
      mcastConfig_->requestDel(mcastKey);
    }
  }
}

// The record's action set follows the component here too: a start looks at each component before any group has its
// outlif, so without a request, and a run whose component sends two copies at once would otherwise never name one.
void TapAggForwardingSm::submitRequest(const ComponentKey& key, const Pelto::Ptr<Multicast::Group::Request>& request) {
  into("request.featureFlag").write(request->featureFlag, helper_->getReplicateModeForRequest(request));
  into("mcastKeyMap[ key ]", key).write(local_.mcastKeyMap, request->key());
  into("request.requestId").write(request->requestId, request->requestId() + 1);
  if (const DestinationPtr record = mivoStatus_->destination(GroupId(static_cast<U16>(request->key().index)))) {
    into("destination.actionSetSinglePortDestGroupId")
        .write(record->actionSetSinglePortDestGroupId, helper_->getActionSetGroupId(key));
  }
}

// No answer will come, so the record gets its destination here: the only tool port, or none.
void TapAggForwardingSm::publishWithoutRequest(const ComponentKey& key, GroupId groupId) {
  into("mcastKeyMap[ key ]", key).write(local_.mcastKeyMap, std::nullopt);
  const DestinationPtr record = mivoStatus_->destination(groupId);
  if (!record) {
    return;
  }
  const DestinationId destination = helper_->getDestination(key);
  const GroupId actionSetGroupId = helper_->getActionSetGroupId(key);
  if (local_.outlifUpdated() || destination != record->destination() ||
      actionSetGroupId != record->actionSetSinglePortDestGroupId()) {
    into("destination.destination").write(record->destination, destination);
    into("destination.actionSetSinglePortDestGroupId").write(record->actionSetSinglePortDestGroupId, actionSetGroupId);
    raiseVersion(*record);
  }
}

void TapAggForwardingSm::eventToComponentRemovalMcastStream(const ComponentKey& key, Maybe<U16> groupId) {
  TRACE(7, "componentRemovalMcastStream = from( fwdInfo.component[].groupId ): key={} added={}", key, groupId);
  TRACE(5, "componentRemovalMcastStream: key {}, added {}", key, groupId);
  if (!filter(!groupId, "( !added )")) {
    // It may have gone and come back since the last drain.
    return withdrawRequestOfOldId(key, *groupId);
  }
  const Maybe<GroupKey> mcastKey = local_.mcastKeyMap.get(key);
  if (!filter(mcastKey.has_value(), "maybeMcastKey")) {
    return;
  }
  QEL_ASSERT_AS(GroupId::inRange(mcastKey->index), "( mcastKey.index < 65536 ) ");
  const GroupId oldGroupId(mcastKey->index);
  TRACE(5, "componentRemovalMcastStream: oldGroupId {}", oldGroupId);
  const auto request = mcastConfig_->request(*mcastKey);
  if (!handOverRequest(key, *mcastKey) && filter(request != nullptr, "maybeRequest")) {
    requestUnlessEmpty(key, oldGroupId, helper_->getPortVlansForRequest(request), false);
  }
}

// `mcastKeyMap` is all that remembers a request made under an id that the component no longer has.
void TapAggForwardingSm::withdrawRequestOfOldId(const ComponentKey& key, U16 groupId) {
  const Maybe<GroupKey> mcastKey = local_.mcastKeyMap.get(key);
  if (mcastKey && mcastKey->index != groupId && !handOverRequest(key, *mcastKey)) {
    into("mcastKeyMap[ key ]", key).write(local_.mcastKeyMap, std::nullopt);
    into("mcastConfig.request[ oldMcastKey ]", *mcastKey).deleting();
    mcastConfig_->requestDel(*mcastKey);
  }
}

/// If the request's id has gone from `key` to another component, leaves the request with the members of that one.
bool TapAggForwardingSm::handOverRequest(const ComponentKey& key, GroupKey mcastKey) {
  const ComponentPtr owner = componentOfGroup(GroupId(mcastKey.index));
  if (!owner || owner->key() == key) {
    return false;
  }
  into("mcastKeyMap[ key ]", key).write(local_.mcastKeyMap, std::nullopt);
  if (const auto request = mcastConfig_->request(mcastKey)) {
    eventToMcastRequestStream(owner->key(), owner->groupId(), helper_->getPortVlansForRequest(request), false);
  }
  return true;
}

void TapAggForwardingSm::eventToMcastResponseStream(GroupKey key) {
  TRACE(7, "mcastResponseStream = from( mcastStatus.response[].{{ multicastId, success, responseId }} ): key={}", key);
  TRACE(5, "mcastResponseStream");
  if (!filter(key.kind == tapAggKind, "( key.kind == 19 )") ||
      !filter(mcastStatus_->responseHas(key), "mcastStatus.response[ key ]") ||
      // The service inserts an answer before it fills it: until then the record keeps what it sends to.
      !filter(mcastStatus_->response(key)->responseId() != 0, "( mcastStatus.response[ key ].responseId != 0 )") ||
      !filter(GroupId::inRange(key.index), "( key.index < 65536 )")) {
    return;
  }
  const GroupId groupId(key.index);
  const ComponentKey* componentKey = local_.groupIdMap.find(groupId);
  if (!filter(componentKey != nullptr, "maybeComponentKey")) {
    return;
  }
  const DestinationId destination = helper_->getDestination(*componentKey);
  const DestinationPtr record = mivoStatus_->destination(groupId);
  if (filter(record != nullptr, "maybeDestination") && record->destination() != destination) {
    into("destination.destination").write(record->destination, destination);
    raiseVersion(*record);
  }
}

}  // namespace Hardware::Duve::Mivo
