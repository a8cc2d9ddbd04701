// The stages that find out which members of which requests a change concerns, and pass them to `mcastRequestStream`.

#include "DuveMivo/tap/forwarding/TapAggForwardingSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"
#include "platform/entities/DuveLag.h"

namespace Hardware::Duve::Mivo {

void TapAggForwardingSm::eventToToolPortEnabledStream(IntfId intfId) {
  TRACE(7, "toolPortEnabledStream = from( fwdInfo.toolPort[] ): intfId={}", intfId);
  TRACE(5, "toolPortEnabledStream {}", intfId);
  const bool added = fwdInfo_->toolPortHas(intfId);
  const auto destKeyMap = fwdInfo_->componentDestinationKeyMap(intfId.stringValue());
  if (!filter(destKeyMap != nullptr, "fwdInfo.componentDestinationKeyMap[ intfId.stringValue ]")) {
    return;
  }
  flatten("destKeyMap.componentKey", destKeyMap->componentKey, [&](const ComponentKey& key) {
    const ComponentPtr component = fwdInfo_->component(key);
    if (filter(component != nullptr, "fwdInfo.component[ key ]")) {
      eventToMcastRequestStream(key, component->groupId(), helper_->getSingleIntfPortVlansForComponentKey(key, intfId),
                                added);
    }
  });
}

void TapAggForwardingSm::eventToToolGroupUpdateStream(const String& groupName, IntfId toolPort,
                                                      Maybe<bool> maybeAdded) {
  TRACE(7, "toolGroupUpdateStream = from( fwdInfo.toolGroupMap[].toolPort[] ): groupName={} toolPort={} maybeAdded={}",
        groupName, toolPort, maybeAdded);
  TRACE(5, "toolGroupUpdateStream: groupName {}, toolPort {}, maybeAdded {}", groupName, toolPort, maybeAdded);
  const auto destinationKeyMap = fwdInfo_->componentDestinationKeyMap(groupName);
  if (!filter(destinationKeyMap != nullptr, "maybeDestinationKeyMap")) {
    return;
  }
  flatten("destinationKeyMap.componentKey", destinationKeyMap->componentKey, [&](const ComponentKey& key) {
    const ComponentPtr component = fwdInfo_->component(key);
    if (filter(component != nullptr, "maybeComponent")) {
      const auto portVlans =
          helper_->getPortVlansForToolGroupUpdate(component, groupName, toolPort, maybeAdded.has_value());
      requestUnlessEmpty(key, component->groupId(), portVlans, maybeAdded.value_or(false));
    }
  });
}

template <class Stage>
void TapAggForwardingSm::forEachComponentOf(IntfId toolPort, const Stage& stage) const {
  flatten("componentKeyList.key", helper_->getComponentKeyListForToolPort(toolPort).key, [&](const ComponentKey& key) {
    const ComponentPtr component = fwdInfo_->component(key);
    if (filter(component != nullptr, "maybeComponent")) {
      stage(key, component);
    }
  });
}

void TapAggForwardingSm::eventToSystemPhyPortIdStream(IntfId intfId, Maybe<SystemPhyPortId> sppid) {
  TRACE(7, "systemPhyPortIdStream = from( duveStatus.systemPhyPortId[] ): intfId={} sppid={}", intfId, sppid);
  TRACE(5, "systemPhyPortIdStream: intfId {}, sppid {}", intfId, sppid);
  const bool added = sppid.has_value();
  forEachComponentOf(intfId, [&](const ComponentKey& key, const ComponentPtr& component) {
    TRACE(7, "Line 719: merge( systemPhyPortIdStream ): {}added={} componentKey={} component={}",
          added ? "" : Qel::format("intfId={} ", intfId), added, key, component);
    const PortVlanList portVlans = membersAffected(key, intfId, added);
    TRACE(7, "Line 719: merge( oyx_pipeline12, oyx_pipeline13 ): portVlans={} added={} componentKey={} component={}",
          portVlans, added, key, component);
    // A port that goes names no member while its group has no outlif yet, but it may be the record's single
    // destination, which needs none: the record must leave it all the same.
    if (!added) {
      eventToMcastRequestStream(key, component->groupId(), portVlans, added);
    } else {
      requestUnlessEmpty(key, component->groupId(), portVlans, added);
    }
  });
  // A LAG counts only the members that have a system port: one that gains or loses its own may fill or empty its LAG,
  // whose membership itself does not change when the member's FAP comes or goes.
  if (const IntfId lag = helper_->getParentLag(intfId); lag && initialScanDone()) {
    eventToLagStatusStream(lag, intfId);
  }
}

void TapAggForwardingSm::eventToLagStatusStream(IntfId lagIntfId, IntfId memberIntfId) {
  TRACE(7, "lagStatusStream = from( lagStatus.lagStatus[].memberId[] ): lagIntfId={} memberIntfId={}", lagIntfId,
        memberIntfId);
  TRACE(5, "lagStatusStream: lagIntfId {}, memberIntfId {}", lagIntfId, memberIntfId);
  // The loss of its last member is the last that is heard of a LAG, and its hardware id may then go to another.
  const bool added = lagStatus_->lagStatusHas(lagIntfId) && !helper_->isEmptyLag(lagIntfId);
  forEachComponentOf(lagIntfId, [&](const ComponentKey& key, const ComponentPtr& component) {
    TRACE(7, "Line 738: merge( lagStatusStream ): {}added={} componentKey={} component={}",
          added ? "" : Qel::format("lagIntfId={} ", lagIntfId), added, key, component);
    const PortVlanList portVlans = membersAffected(key, lagIntfId, added);
    TRACE(7, "Line 738: merge( oyx_pipeline15, oyx_pipeline16 ): portVlans={} added={} componentKey={} component={}",
          portVlans, added, key, component);
    requestUnlessEmpty(key, component->groupId(), portVlans, added);
  });
}

PortVlanList TapAggForwardingSm::membersAffected(const ComponentKey& key, IntfId toolPort, bool added) const {
  return added ? helper_->getPortVlansForComponentKey(key) : helper_->getPortVlansForPortRemoval(toolPort, key);
}

// No member can be named without its group's outlif, so this is what starts the request of a new group, and what
// ends the members of one whose outlif goes.
void TapAggForwardingSm::eventToOutlifGroupIdStream(GroupId groupId, const Maybe<GroupIdOutlifMap>& maybeOutlifMap) {
  TRACE(7, "outlifGroupIdStream = from( tunnelStatus.groupIdOutlifMap[] ): groupId={} maybeOutlifMap={}", groupId,
        maybeOutlifMap);
  TRACE(5, "outlifGroupIdStream: groupId {}, maybeOutlifMap {}", groupId, maybeOutlifMap);
  if (mivoStatus_->destinationHas(groupId)) {
    queueGroup("groupProcessList[ groupId ]", groupId);
  }
  Maybe<ComponentKey> key;
  U16 mcastIndex = groupId;
  if (const Maybe<String> asetName = local_.asetGroupIdMap.get(groupId)) {
    // The copies of an action set are members of its component's request.
    TRACE(7, "Line 694: merge( outlifGroupIdStream ): maybeAsetName={}", asetName);
    key = helper_->getActionSetComponentKey(*asetName);
    mcastIndex = helper_->getActionSetMcastIndex(*asetName);
  } else {
    TRACE(7, "Line 694: merge( outlifGroupIdStream ): groupId={}", groupId);
    key = local_.groupIdMap.get(groupId);
  }
  TRACE(7, "Line 694: merge( oyx_pipeline9, oyx_pipeline10 ): maybeComponentKey={} mcastIndex={}", key, mcastIndex);
  if (!filter(key.has_value(), "maybeComponentKey")) {
    return;
  }
  if (maybeOutlifMap) {
    requestUnlessEmpty(*key, mcastIndex, helper_->getPortVlansForComponentKey(*key), true);
    return;
  }
  // What was named with the outlif that went reaches nothing now, as a start finds: its members leave the request, and
  // a record that sends to its only tool port sends nowhere.
  const auto request = mcastConfig_->request(GroupKey{Multicast::Group::McastGroupKind::tapAgg, mcastIndex});
  eventToMcastRequestStream(*key, mcastIndex, request ? helper_->getPortVlansForRequest(request) : PortVlanList(),
                            false);
}

// These two only ask. A changed answer reaches `handleSinglePortSupport` from the helper.
void TapAggForwardingSm::eventToSinglePortSupportStream() {
  TRACE(7, "singlePortSupportStream = from( duveStatus.tcamKeyVersion ):");
  if (filter(helper_->singlePortSupportChanged(), "helper.singlePortSupportChanged()")) {
    TRACE(5, "singlePortSupportStream");
  }
}

void TapAggForwardingSm::eventToCoprocessorStatusStream() {
  TRACE(7, "coprocessorStatusStream = from( coprocessorStatus.coprocessor[] ):");
  if (filter(helper_->singlePortSupportChanged(), "helper.singlePortSupportChanged()")) {
    TRACE(5, "coprocessorStatusStream");
  }
}

void TapAggForwardingSm::handleSinglePortSupport() {
  if (initialScanDone()) {
    flatten("fwdInfo.component", fwdInfo_->component, [this](const ComponentKey& key) {
      requestUnlessEmpty(key, fwdInfo_->component(key)->groupId(), helper_->getPortVlansForComponentKey(key), true);
    });
  }
}

void TapAggForwardingSm::requestUnlessEmpty(const ComponentKey& key, U16 groupId, const PortVlanList& portVlans,
                                            bool added) {
  if (filter(!portVlans.portVlan.empty(), "( len( portVlans.portVlan ) > 0 )")) {
    eventToMcastRequestStream(key, groupId, portVlans, added);
  }
}

}  // namespace Hardware::Duve::Mivo
