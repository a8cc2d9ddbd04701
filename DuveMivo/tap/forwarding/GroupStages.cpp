// The stages that make, fill and delete the destination records of components and of action sets.

#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"

namespace Hardware::Duve::Mivo {

namespace {

using Nox::NoxTapAgg::ActionSetProperties;

/// The null id for a component that has gone, or for which no id was free.
VaveZirUze::GroupId groupOf(const Pelto::Ptr<const Nox::NoxTapAgg::Component>& component) {
  const bool hasGroup = component && component->groupId() != Nox::NoxTapAgg::noGroupId;
  return hasGroup ? VaveZirUze::GroupId(component->groupId()) : VaveZirUze::GroupId();
}

}  // namespace

void TapAggForwardingSm::eventToGroupAllocatorSourceStream(const ComponentKey& key, const String& source) {
  TRACE(7, "groupAllocatorSourceStream = from( fwdInfo.component[].source[] ): key={} source={}", key, source);
  eventToGroupAllocatorInputStream(key, source, false);
}

void TapAggForwardingSm::eventToGroupAllocatorVersionStream(const ComponentKey& key) {
  TRACE(7, "groupAllocatorVersionStream = from( fwdInfo.component[].version ): key={}", key);
  TRACE(5, "groupAllocatorVersionStream");
  TRACE(7, "Line 376: merge( groupAllocatorVersionStream ): key={}", key);
  const auto send = [&](const String& source) {
    TRACE(7, "Line 376: merge( oyx_pipeline0, oyx_pipeline1 ): source={} key={}", source, key);
    eventToGroupAllocatorInputStream(key, source, false);
  };
  if (const auto component = fwdInfo_->component(key)) {
    TRACE(5, "groupAllocatorVersionStream: group {}", component->groupId());
    flatten("component.source", component->source, send);
  } else {
    // The record must go even if the component had no source left.
    send("");
  }
}

// `source` is a source of the component, one that has left it, or a member of a LAG that is one.
void TapAggForwardingSm::eventToGroupAllocatorInputStream(const ComponentKey& key, const String& source,
                                                          bool lagMemberDeleted) {
  TRACE(7,
        "groupAllocatorInputStream = merge( groupAllocatorGroupIdStream, groupAllocatorSourceStream, oyx_pipeline2, "
        "oyx_pipeline5, systemPhyPortIdSourceStream, nullComponentSourceKeyMapStream ): key={} source={} "
        "lagMemberDeleted={}",
        key, source, lagMemberDeleted);
  eventToGroupAllocatorCleanupStream(key, source);
  eventToGroupAllocatorCreateStream(key, source, lagMemberDeleted);
}

void TapAggForwardingSm::eventToGroupAllocatorCleanupStream(const ComponentKey& key, const String& source) {
  TRACE(7, "groupAllocatorCleanupStream = merge( groupAllocatorInputStream ): key={} source={}", key, source);
  TRACE(5, "groupAllocatorCleanupStream: {} {}", key, source);
  const ComponentPtr component = fwdInfo_->component(key);
  const GroupId group = groupOf(component);
  TRACE(5, "groupAllocatorCleanupStream: group {}", group);

  // An event does not move a source out of the component that it belongs to into one that does not list it. That would
  // be a late one for its previous component, or one for the LAG of a port that is a tap port in its own right.
  const auto lists = [&](const ComponentPtr& candidate) { return candidate && candidate->sourceHas(source); };
  OldGroups old;
  old.bySource = groupOfSource_.get(source);
  const bool belongsElsewhere = old.bySource && !lists(component) && lists(componentOfGroup(*old.bySource));
  groupOfSource_.put(source, belongsElsewhere ? old.bySource : group);
  old.byKey = groupOfKey_.exchange(key, group);

  bool deleteOldGroupId = false;
  if (old.bySource && *old.bySource != group && !belongsElsewhere && mivoStatus_->destinationHas(*old.bySource)) {
    TRACE(7,
          "Line 483: merge( groupAllocatorCleanupStream ): source={} maybeComponent={} maybeOldGroupIdBySource={} "
          "maybeOldGroupIdByKey={}",
          source, component, old.bySource, old.byKey);
    deleteOldGroupId = leaveOldGroup(source, *old.bySource);
  } else {
    TRACE(7,
          "Line 483: merge( groupAllocatorCleanupStream ): maybeComponent={} maybeOldGroupIdBySource={} "
          "maybeOldGroupIdByKey={}",
          component, old.bySource, old.byKey);
  }
  deleteUnusedGroups(deleteOldGroupId, component, old);
}

/// Answers whether that leaves the group without sources.
bool TapAggForwardingSm::leaveOldGroup(const String& source, GroupId oldGroupId) {
  const DestinationPtr record = mivoStatus_->destination(oldGroupId);
  const bool wasListed = record->groupNameSetHas(source);
  writeGroupName("oldDestination.groupNameSet[ source ]", record, source, false);
  if (wasListed) {
    for (const auto& [intfId, flag] : helper_->getSourceIntfs(source).intf) {
      if (!sendsTo(*record, intfId)) {
        writeSourcePort("oldDestination.source[ sppid ]", record, helper_->sppid(intfId), false);
      }
    }
    queueGroup("groupProcessList[ ( *maybeOldGroupIdBySource ) ]", oldGroupId);
  }
  return record->groupNameSet.empty();
}

void TapAggForwardingSm::deleteUnusedGroups(bool deleteOldGroupId, const ComponentPtr& component,
                                            const OldGroups& old) {
  TRACE(7,
        "Line 483: merge( oyx_pipeline6, oyx_pipeline7 ): deleteOldGroupId={} maybeComponent={} "
        "maybeOldGroupIdBySource={} maybeOldGroupIdByKey={}",
        deleteOldGroupId, component, old.bySource, old.byKey);
  const auto deleteGroup = [this](GroupId groupId, Oyx::Step recordTarget, Oyx::Step mapTarget) {
    // An action set may have been given the id already.
    if (!local_.asetGroupIdMap.has(groupId)) {
      deleteRecord(recordTarget, groupId);
    }
    into(mapTarget, groupId).write(local_.groupIdMap, std::nullopt);
  };
  if (deleteOldGroupId) {
    deleteGroup(*old.bySource, "mivoStatus.destination[ ( *maybeOldGroupIdBySource ) ]",
                "groupIdMap[ ( *maybeOldGroupIdBySource ) ]");
  }
  if (!component && old.byKey) {
    deleteGroup(*old.byKey, "mivoStatus.destination[ ( *maybeOldGroupIdByKey ) ]",
                "groupIdMap[ ( *maybeOldGroupIdByKey ) ]");
  }
  into("dummy").inserting(0);
}

void TapAggForwardingSm::eventToGroupAllocatorCreateStream(const ComponentKey& key, const String& source,
                                                           bool lagMemberDeleted) {
  TRACE(7, "groupAllocatorCreateStream = merge( groupAllocatorInputStream ): key={} source={} lagMemberDeleted={}", key,
        source, lagMemberDeleted);
  const ComponentPtr component = fwdInfo_->component(key);
  const GroupId groupId = groupOf(component);
  TRACE(5, "groupAllocatorCreateStream: addGroupDestination {}", groupId.valid());
  if (!groupId.valid()) {
    deleteRecord("mivoStatus.destination[ allocatedGroupId ]", groupId);
    filter(false, "maybeDestination");
    return;
  }
  const DestinationPtr record = createRecord("mivoStatus.destination[ allocatedGroupId ]", groupId);
  const bool mapped = local_.groupIdMap.get(groupId) == key;
  into("groupIdMap[ allocatedGroupId ]", groupId).write(local_.groupIdMap, key);

  const Mirroring::IntfList sourceIntfList = helper_->getSourceIntfs(source);
  const bool listed = component->sourceHas(source);
  // The action set that the record names beside a single port is the component's too: a record that an earlier machine
  // left at this id (the ids change when the machine starts again) names the other group's, which gives the tap ports'
  // entries that group's outlif.
  const GroupId actionSetGroupId = helper_->getActionSetGroupId(key);
  const bool changed = !listed || actionSetGroupId != record->actionSetSinglePortDestGroupId() ||
                       helper_->compDestinationUpdated(groupId, source, lagMemberDeleted, key, sourceIntfList);
  writeGroupName("destination.groupNameSet[ source ]", record, source, listed);
  into("destination.destination").write(record->destination, helper_->getDestination(key));
  into("destination.actionSetSinglePortDestGroupId").write(record->actionSetSinglePortDestGroupId, actionSetGroupId);
  writeEdits(*record, key.identityTag, key.macAddress, key.dot1qStrip);

  flatten("sourceIntfList.intf", sourceIntfList.intf, [&](const auto& entry) {
    const IntfId intfId = entry.first;
    TRACE(5, "groupAllocatorCreateStream: interface {}", intfId);
    const SystemPhyPortId sppid = helper_->sppid(intfId);
    // A member that leaves its LAG still sends to the record if it is a source in its own right.
    const bool sends = sppid.valid() && (listed || sendsTo(*record, intfId, !lagMemberDeleted));
    writeSourcePort("destination.source[ sppid ]", record, sppid, sends);
    if (changed || local_.destinationSourceUpdated()) {
      queueGroup("groupProcessList[ allocatedGroupId ]", groupId);
    }
    into("destinationSourceUpdated").write(local_.destinationSourceUpdated, false);
  });
  if (!mapped) {
    requestWithStandingOutlif(groupId);
  }
}

void TapAggForwardingSm::eventToActionSetGroupIdStream(const String& asetName, Maybe<U16> groupId) {
  TRACE(7, "actionSetGroupIdStream = from( fwdInfo.actionSetGroupId[] ): asetName={} groupId={}", asetName, groupId);
  const Maybe<U16> oldGroupId = groupOfActionSet_.exchange(asetName, groupId);
  if (oldGroupId && oldGroupId != groupId) {
    TRACE(5, "Removing destination for {}, groupId {}", asetName, oldGroupId);
    const GroupId asetGroupId(*oldGroupId);
    into("asetGroupIdMap[ GroupId( U32( ( *oldGroupId ) ) ) ]", asetGroupId).write(local_.asetGroupIdMap, std::nullopt);
    deleteRecord("mivoStatus.destination[ asetGroupId ]", asetGroupId);
  }
  if (groupId) {
    TRACE(5, "Adding destination for {}, groupId {}", asetName, groupId);
    const GroupId asetGroupId(*groupId);
    const DestinationPtr record = createRecord("mivoStatus.destination[ ( *asetGroupId ) ]", asetGroupId);
    // An action set's group sends nowhere of its own; a record that another group left at this id (the ids change
    // when the machine starts again) would hand its port to every request that reads the group as one port.
    into("destination.destination").write(record->destination, DestinationId());
    into("destination.actionSetSinglePortDestGroupId").write(record->actionSetSinglePortDestGroupId, GroupId());
    const ActionSetProperties properties = helper_->getActionSetProperties(asetName);
    writeEdits(*record, properties.identityTag, properties.macAddress, properties.removeVlans);
    into("asetGroupIdMap[ GroupId( U32( ( *groupId ) ) ) ]", asetGroupId).write(local_.asetGroupIdMap, asetName);
    queueGroup("groupProcessList[ ( *asetGroupId ) ]", asetGroupId);
    if (oldGroupId != groupId) {
      requestWithStandingOutlif(asetGroupId);
    }
  }
}

// The outlif of a group is what starts its request, but it may stand before the group is a component's or an action
// set's: a start, or a machine started again, can take up the answers to the requests of the one before it ahead of
// the groups that it numbers again, and an answer can come before its group is given out. The request then starts
// once the group has its owner, as if the outlif came now.
void TapAggForwardingSm::requestWithStandingOutlif(GroupId groupId) {
  if (const Maybe<GroupIdOutlifMap> outlif = tunnelStatus_->groupIdOutlifMap.get(groupId)) {
    TRACE(5, "group {} finds its outlif standing", groupId);
    eventToOutlifGroupIdStream(groupId, outlif);
  }
}

void TapAggForwardingSm::eventToActionSetComponentUpdateStream(const ComponentKey& key, const ComponentPtr& component) {
  TRACE(7, "actionSetComponentUpdateStream = from( fwdInfo.component[] ): key={} component={}", key, component);
  if (!filter(component && !key.actionSetProperties.empty(), "( component && ( key.actionSetPropertiess() != 0 ) )")) {
    return;
  }
  flatten("key.actionSetProperties", key.actionSetProperties, [this](const auto& actionSet) {
    const auto& [asetName, properties] = actionSet;
    const Maybe<U16> groupId = fwdInfo_->actionSetGroupId.get(asetName);
    if (!groupId || !helper_->destinationNeedsUpdate(*groupId, properties)) {
      return;
    }
    TRACE(5, "Updating destination for {}, groupId {}", asetName, groupId);
    const GroupId asetGroupId(*groupId);
    const DestinationPtr record = createRecord("mivoStatus.destination[ ( *asetGroupId ) ]", asetGroupId);
    TRACE(5, "identityTag {}, macAddress {}, removeVlans {}", properties.identityTag, properties.macAddress,
          properties.removeVlans);
    writeEdits(*record, properties.identityTag, properties.macAddress, properties.removeVlans);
    queueGroup("groupProcessList[ ( *asetGroupId ) ]", asetGroupId);
  });
}

// It waits until the queue has stopped growing, so that a burst of changes costs each record one version.
void TapAggForwardingSm::eventToGroupProcessor() {
  TRACE(7, "groupProcessor = Poll fired");
  const std::size_t length = local_.groupProcessList.size();
  if (!filter(length == std::exchange(oldGroupListLength_, length),
              "( len( groupProcessList ) == oldGroupListLength )")) {
    return;
  }
  flatten("groupProcessList", local_.groupProcessList, [this](GroupId groupId) {
    if (const DestinationPtr record = mivoStatus_->destination(groupId)) {
      into("destination.outlif").write(record->outlif, tunnelStatus_->groupIdOutlifMap(groupId).outlif);
      raiseVersion(*record);
    }
    into("groupProcessList[ groupId ]", groupId).write(local_.groupProcessList, false);
  });
}

TapAggForwardingSm::ComponentPtr TapAggForwardingSm::componentOfGroup(GroupId groupId) const {
  const ComponentKey* key = local_.groupIdMap.find(groupId);
  const ComponentPtr component = key ? fwdInfo_->component(*key) : nullptr;
  return groupOf(component) == groupId ? component : nullptr;
}

TapAggForwardingSm::DestinationPtr TapAggForwardingSm::createRecord(Oyx::Step target, GroupId groupId) {
  recordOutput_.seenIs(groupId);
  into(target, groupId).inserting(groupId);
  const DestinationPtr record = mivoStatus_->destinationIs(groupId);
  // A record that a start writes holds only the sources and names that the start gives it: one that an earlier
  // machine left (the group's id meant another group then) loses the rest, even when nothing adds one, as for an
  // action set's group or an empty LAG.
  sourceOutput_.seenIs(record, SystemPhyPortId());
  groupNameSetOutput_.seenIs(record, String());
  return record;
}

void TapAggForwardingSm::deleteRecord(Oyx::Step target, GroupId groupId) {
  recordOutput_.seenIs(groupId);
  into(target, groupId).deleting();
  mivoStatus_->destinationDel(groupId);
}

void TapAggForwardingSm::writeEdits(Destination& record, Bridging::IdentityTuple identityTag,
                                    const Vorin::EthAddrTuple& macAddress, Bridging::Dot1qStrip dot1qStrip) {
  into("destination.identityTag").write(record.identityTag, identityTag);
  into("destination.macAddress").write(record.macAddress, macAddress);
  into("destination.dot1qStrip").write(record.dot1qStrip, dot1qStrip);
}

void TapAggForwardingSm::writeGroupName(Oyx::Step target, const DestinationPtr& record, const String& source,
                                        bool present) {
  groupNameSetOutput_.seenIs(record, source);
  into(target, source).write(record->groupNameSet, present);
}

void TapAggForwardingSm::writeSourcePort(Oyx::Step target, const DestinationPtr& record, SystemPhyPortId sppid,
                                         bool present) {
  sourceOutput_.seenIs(record, sppid);
  into(target, sppid).write(record->source, present);
}

void TapAggForwardingSm::raiseVersion(Destination& record) {
  into("destination.versionNum").write(record.versionNum, record.versionNum() + 1);
}

void TapAggForwardingSm::queueGroup(Oyx::Step target, GroupId groupId) {
  into(target, groupId).write(local_.groupProcessList, true);
}

}  // namespace Hardware::Duve::Mivo
