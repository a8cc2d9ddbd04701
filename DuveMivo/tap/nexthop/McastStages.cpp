// The stages that give a source with several groups a component id and a multicast request with one member for the
// via of each group, and that release both when the source no longer needs them.

#include <algorithm>

#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"
#include "platform/nox/GroupAllocator.h"

namespace Hardware::Duve::Mivo {

namespace {

constexpr const char* memberTarget = "mcastConfig.request[ mcastKey ].portVlan[ portVlan ]";

}  // namespace

// A source without groups: whatever kind of source it is, both of its destinations go.
void NexthopGroupDestinationSm::eventToOyx_pipeline0(const String& sourceName) {
  TRACE(7, "Line 237: merge( destinationRequestStream ): sourceName={}", sourceName);
  policyDestinationOutput_.seenIs(sourceName);
  into("mivoStatus.policyNexthopGroupDestination[ sourceName ]", sourceName).deleting();
  mivoStatus_->policyNexthopGroupDestinationDel(sourceName);
  tapDestinationOutput_.seenIs(sourceName);
  into("mivoStatus.tapNexthopGroupDestination[ sourceName ]", sourceName).deleting();
  mivoStatus_->tapNexthopGroupDestinationDel(sourceName);
  if (const auto componentId = mivoStatus_->sourceComponentIdMap.get(sourceName)) {
    releaseComponentId(sourceName, *componentId, RequestRelease::announced);
  }
  eventToOyx_pipeline2({});
}

void NexthopGroupDestinationSm::eventToOyx_pipeline1(const String& sourceName) {
  TRACE(7, "Line 237: merge( destinationRequestStream ): sourceName={}", sourceName);
  const NhgListPtr nhgList = store_->nexthopGroupList(sourceName);
  nhgList->nexthopGroupName.size() == 1 ? eventToOyx_pipeline3(sourceName, nhgList)
                                        : eventToOyx_pipeline4(sourceName, nhgList);
}

// The id is given back before any member goes, and the request goes with its last member.
void NexthopGroupDestinationSm::releaseComponentId(const String& sourceName, U16 componentId, RequestRelease release) {
  into("sourceNameForComponent[ ( *componentId ) ]", componentId).write(store_->sourceNameForComponent, std::nullopt);
  componentIdOutput_.seenIs(sourceName);
  into("mivoStatus.sourceComponentIdMap[ sourceName ]", sourceName)
      .write(mivoStatus_->sourceComponentIdMap, std::nullopt);
  into("allocator.freeGroupBitmap[ ( *componentId ) ]", componentId).inserting(true);
  allocator_->freeGroupBitmapIs(componentId, true);
  const GroupKey mcastKey = mcastKeyOf(componentId);
  const auto request = mcastConfig_->request(mcastKey);
  if (release == RequestRelease::announced) {
    TRACE(5, "Removing mcast request for source:{}", sourceName);
  }
  if (filter(request != nullptr, "maybeRequest")) {
    if (release == RequestRelease::announcedIfFound) {
      TRACE(5, "Removing mcast request for source:{}", sourceName);
    }
    flatten("( *maybeRequest ).portVlan", request->portVlan,
            [&](const PortVlan& member) { writeMember(mcastKey, member, false); });
  }
  // No via of the source is a member any more. What the cache kept would pass for a member of its next request, and
  // keep a member there that no group of the source gives.
  if (const auto programmed = store_->programmedHwViaCache(sourceName)) {
    const std::vector<String> groups = programmed->nhgHwVia.keys();
    into("programmedHwViaCache[ sourceName ]", sourceName).deleting();
    store_->programmedHwViaCacheDel(sourceName);
    for (const String& nhgName : groups) {
      withdrawUnprogrammedChoice(nhgName);
    }
  }
}

// A group's chosen interface says which via the multicast group of a source with several groups sends to: it stands
// while some such source has the via among its members, though sources of the group alone still use the group.
void NexthopGroupDestinationSm::withdrawUnprogrammedChoice(const String& nhgName) {
  const auto sources = store_->sourceNameList(nhgName);
  const bool programmed = sources && std::ranges::any_of(sources->sourceName, [&](const String& sourceName) {
                            const auto cache = store_->programmedHwViaCache(sourceName);
                            return cache && cache->nhgHwViaHas(nhgName);
                          });
  if (!programmed && mcastNhgSelection_->chosenIntfHas(nhgName)) {
    chosenIntfOutput_.seenIs(nhgName);
    into("mcastNhgSelection.chosenIntf[ nhgName ]", nhgName).write(mcastNhgSelection_->chosenIntf, std::nullopt);
  }
}

void NexthopGroupDestinationSm::eventToOyx_pipeline4(const String& sourceName, const NhgListPtr& nhgList) {
  TRACE(7, "Line 257: merge( oyx_pipeline1 ): sourceName={} nhgList={}", sourceName, nhgList->nexthopGroupName);
  QEL_ASSERT_AS(nhgList->nexthopGroupName.size() > 1, "( len( ( *nhgList ).nexthopGroupName ) > 1 ) ");
  // What the source had when it had one group; the policy collection is looked at first.
  const bool policy = mivoStatus_->policyNexthopGroupDestinationHas(sourceName);
  const auto maybeDestination = policy ? mivoStatus_->policyNexthopGroupDestination(sourceName)
                                       : mivoStatus_->tapNexthopGroupDestination(sourceName);
  if (filter(maybeDestination != nullptr, "maybeDestination") &&
      maybeDestination->destination().idType() == DestinationId::idTypeNexthop) {
    (policy ? policyDestinationOutput_ : tapDestinationOutput_).seenIs(sourceName);
    into(policy ? "mivoStatus.policyNexthopGroupDestination[ sourceName ]"
                : "mivoStatus.tapNexthopGroupDestination[ sourceName ]",
         sourceName)
        .deleting();
    policy ? mivoStatus_->policyNexthopGroupDestinationDel(sourceName)
           : mivoStatus_->tapNexthopGroupDestinationDel(sourceName);
  }
  if (!filter(store_->hwViaListHas(sourceName), "hwViaList[ sourceName ]")) {
    return;
  }
  TRACE(7, "Line 339: merge( oyx_pipeline4 ): sourceName={} nhgList={}", sourceName, nhgList->nexthopGroupName);
  if (const auto held = mivoStatus_->sourceComponentIdMap.get(sourceName)) {
    return eventToOyx_pipeline7(*held, sourceName, nhgList);
  }
  // Without a free id the source waits for its next request; it must not share another source's group.
  const U16 componentId = allocator_->findFreeGroupId();
  if (componentId == 0) {
    TRACE(3, "No component id is free for {}", sourceName);
    return;
  }
  eventToOyx_pipeline7(componentId, sourceName, nhgList);
}

void NexthopGroupDestinationSm::eventToOyx_pipeline7(U16 componentId, const String& sourceName,
                                                     const NhgListPtr& nhgList) {
  TRACE(7, "Line 339: merge( oyx_pipeline5, oyx_pipeline6 ): componentId={} sourceName={} nhgList={}", componentId,
        sourceName, nhgList->nexthopGroupName);
  into("allocator.freeGroupBitmap[ componentId ]", componentId).inserting(false);
  allocator_->freeGroupBitmapIs(componentId, false);
  componentIdOutput_.seenIs(sourceName);
  into("mivoStatus.sourceComponentIdMap[ sourceName ]", sourceName)
      .write(mivoStatus_->sourceComponentIdMap, componentId);
  into("sourceNameForComponent[ componentId ]", componentId).write(store_->sourceNameForComponent, sourceName);
  eventToOyx_pipeline8(sourceName, nhgList, mcastKeyOf(componentId));
}

// This only adds: members whose via has changed, or whose group has gone, leave through the cleanup.
void NexthopGroupDestinationSm::eventToOyx_pipeline8(const String& sourceName, const NhgListPtr& nhgList,
                                                     GroupKey mcastKey) {
  TRACE(7, "Line 351: merge( oyx_pipeline7 ): sourceName={} nhgList={} mcastKey={}", sourceName,
        nhgList->nexthopGroupName, mcastKey);
  const auto chosen = store_->hwViaList(sourceName);
  flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhgName) {
    const Maybe<Via> nhgHwVia = chosen->nhgHwVia.get(nhgName);
    if (!filter(nhgHwVia.has_value(), "nhgHwVia")) {
      return;
    }
    const PortVlan portVlan = memberOf(*nhgHwVia);
    TRACE(5, "Inserting {} for nhg:{} in source:{}", portVlan, nhgName, sourceName);
    into("programmedHwViaCache[ sourceName ].nhgHwVia[ nhgName ]", sourceName, nhgName)
        .write(store_->programmedHwViaCacheIs(sourceName)->nhgHwVia, nhgHwVia);
    const auto request = mcastConfig_->request(mcastKey);
    const bool hwViaUpdated = !request || !request->portVlanHas(portVlan);
    writeMember(mcastKey, portVlan, true);
    chosenIntfOutput_.seenIs(nhgName);
    into("mcastNhgSelection.chosenIntf[ nhgName ]", nhgName)
        .write(mcastNhgSelection_->chosenIntf, nhgHwVia->l2Intf.stringValue());
    eventToOyx_pipeline10(hwViaUpdated, mcastKey);
  });
  // The answer is published again even when no member is new, as after a restart.
  eventToOyx_pipeline2(mcastKey);
}

void NexthopGroupDestinationSm::eventToOyx_pipeline2(GroupKey mcastKey) {
  TRACE(7, "Line 237: merge( oyx_pipeline0, oyx_pipeline10, oyx_pipeline11 ): mcastKey={}", mcastKey);
  eventToMcastStream(mcastKey);
}

void NexthopGroupDestinationSm::eventToOyx_pipeline10(bool hwViaUpdated, GroupKey mcastKey) {
  TRACE(7, "Line 351: merge( oyx_pipeline8, oyx_pipeline9 ): hwViaUpdated={} mcastKey={}", hwViaUpdated, mcastKey);
  const auto request = mcastConfig_->request(mcastKey);
  if (!filter(request && hwViaUpdated, "( maybeRequest && hwViaUpdated )")) {
    return;
  }
  into("request.featureFlag").write(request->featureFlag, Multicast::Group::replicationIngress);
  into("request.requestId").write(request->requestId, request->requestId() + 1);
}

// A request exists while it has members.
void NexthopGroupDestinationSm::writeMember(GroupKey mcastKey, const PortVlan& member, bool present) {
  portVlanOutput_.seenIs(mcastKey, member);
  if (present) {
    into(memberTarget, mcastKey, member).write(mcastConfig_->requestIs(mcastKey)->portVlan, true);
  } else if (const auto request = mcastConfig_->request(mcastKey)) {
    into(memberTarget, mcastKey, member).write(request->portVlan, std::nullopt);
    if (request->portVlan.empty()) {
      mcastConfig_->requestDel(mcastKey);
    }
  }
}

}  // namespace Hardware::Duve::Mivo
