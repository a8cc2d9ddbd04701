// The stages that publish a source's destination: its one group's nexthop index, or the multicast group of several.

#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"
#include "DuveMivo/tap/query/TapAggDuvoHelper.h"

namespace Hardware::Duve::Mivo {

namespace {

using NexthopGroupDestinations = Qel::Entities<Pelto::String, VaveZirUze::NexthopGroupDestination>;

}  // namespace

void NexthopGroupDestinationSm::eventToOyx_pipeline3(const String& sourceName, const NhgListPtr& nhgList) {
  TRACE(7, "Line 257: merge( oyx_pipeline1 ): sourceName={} nhgList={}", sourceName, nhgList->nexthopGroupName);
  if (const auto componentId = mivoStatus_->sourceComponentIdMap.get(sourceName)) {
    releaseComponentId(sourceName, *componentId, RequestRelease::announcedIfFound);
  }
  const String nhgName = *nhgList->nexthopGroupName.begin();
  TRACE(7, "Line 278: merge( oyx_pipeline3 ): nhgList={} nhgName={} sourceName={}", nhgList->nexthopGroupName, nhgName,
        sourceName);
  if (const auto nexthopIndex = nhgStatus_->nexthopIndex.get(nhgName)) {
    TRACE(7, "Line 278: merge( oyx_pipeline12 ): nhgList={} nhgName={} sourceName={}", nhgList->nexthopGroupName,
          nhgName, sourceName);
    if (*nexthopIndex > DestinationId::destDrop) {
      TRACE(3, "Nexthop index {} of {} is no destination; {} keeps what it has", *nexthopIndex, nhgName, sourceName);
    } else {
      const DestinationId destination(DestinationId::idTypeNexthop, *nexthopIndex);
      TRACE(7, "Line 281: merge( oyx_pipeline13 ): nhgList={} sourceName={} destination={}", nhgList->nexthopGroupName,
            sourceName, destination);
      publish(sourceName, *nhgList, destination, Publication::singleGroup);
    }
  } else {
    TRACE(7, "Line 278: merge( oyx_pipeline12 ): sourceName={}", sourceName);
    deleteDestination(sourceName);
  }
  eventToOyx_pipeline11();
}

// A single group has no multicast group: the empty key goes through the multicast stages, which drop it.
void NexthopGroupDestinationSm::eventToOyx_pipeline11() {
  TRACE(7, "Line 311: merge( oyx_pipeline3 ):");
  eventToOyx_pipeline2({});
  eventToMcastStream({});
}

// Only a change of the destination or of the flag makes a new version, and the version is written last, so that a
// reader who follows it reads a whole entry.
void NexthopGroupDestinationSm::publish(const String& sourceName, const NexthopGroupList& nhgList,
                                        DestinationId destination, Publication path) {
  const bool tap = isTapPort(sourceName);
  const bool multicast = path == Publication::multicast;
  (tap ? tapDestinationOutput_ : policyDestinationOutput_).seenIs(sourceName);
  NexthopGroupDestinations& destinations =
      tap ? mivoStatus_->tapNexthopGroupDestination : mivoStatus_->policyNexthopGroupDestination;
  const char* tapTarget = multicast ? "mivoStatus.tapNexthopGroupDestination[ ( *sourceName ) ]"
                                    : "mivoStatus.tapNexthopGroupDestination[ sourceName ]";
  const char* policyTarget = multicast ? "mivoStatus.policyNexthopGroupDestination[ ( *sourceName ) ]"
                                       : "mivoStatus.policyNexthopGroupDestination[ sourceName ]";
  into(tap ? tapTarget : policyTarget, sourceName).inserting(sourceName);
  const auto nhgDestination = destinations.is(sourceName);
  if (multicast) {
    TRACE(7, "Line 401: merge( oyx_pipeline18, oyx_pipeline19 ): maybeDestination={} sourceName={} destination={}",
          nhgDestination != nullptr, sourceName, destination);
  } else {
    TRACE(7, "Line 281: merge( oyx_pipeline15, oyx_pipeline16 ): maybeDestination={} nhgList={} destination={}",
          nhgDestination != nullptr, nhgList.nexthopGroupName, destination);
  }
  const bool mvgre = helper_->hasMvGreNexthopGroup(nhgList);
  if (nhgDestination->destination() == destination && nhgDestination->mvgre() == mvgre) {
    return;
  }
  into("nhgDestination.destination").write(nhgDestination->destination, destination);
  into("nhgDestination.mvgre").write(nhgDestination->mvgre, mvgre);
  into("nhgDestination.versionNum").write(nhgDestination->versionNum, nhgDestination->versionNum() + 1);
}

void NexthopGroupDestinationSm::deleteDestination(const String& sourceName) {
  if (isTapPort(sourceName)) {
    tapDestinationOutput_.seenIs(sourceName);
    into("mivoStatus.tapNexthopGroupDestination[ sourceName ]", sourceName).deleting();
    mivoStatus_->tapNexthopGroupDestinationDel(sourceName);
  } else {
    policyDestinationOutput_.seenIs(sourceName);
    into("mivoStatus.policyNexthopGroupDestination[ sourceName ]", sourceName).deleting();
    mivoStatus_->policyNexthopGroupDestinationDel(sourceName);
  }
}

void NexthopGroupDestinationSm::deleteMulticastDestination(const String& sourceName) {
  const auto& destinations =
      isTapPort(sourceName) ? mivoStatus_->tapNexthopGroupDestination : mivoStatus_->policyNexthopGroupDestination;
  if (const auto published = destinations(sourceName);
      published && published->destination().idType() == DestinationId::idTypeMulticast) {
    deleteDestination(sourceName);
  }
}

bool NexthopGroupDestinationSm::isTapPort(const String& sourceName) const {
  return duvoHelper_->isIntfName(sourceName);
}

void NexthopGroupDestinationSm::eventToMcastResponseStream(GroupKey mcastKey) {
  TRACE(7, "mcastResponseStream = from( mcastStatus.response[].{{ multicastId, success, responseId }} ): mcastKey={}",
        mcastKey);
  eventToMcastStream(mcastKey);
}

// An answer counts only while its request stands: a group whose request has gone may already be another client's.
void NexthopGroupDestinationSm::eventToMcastStream(GroupKey mcastKey) {
  TRACE(7, "mcastStream = merge( mcastResponseStream, oyx_pipeline11, oyx_pipeline2 ): mcastKey={}", mcastKey);
  if (!filter(mcastKey.kind == Multicast::Group::McastGroupKind::tapAggNexthopGroup, "( mcastKey.kind == 24 )")) {
    return;
  }
  const auto response = mcastStatus_->response(mcastKey);
  if (!filter(response != nullptr, "mcastStatus.response[ mcastKey ]") ||
      !filter(mcastConfig_->requestHas(mcastKey), "mcastConfig.request[ mcastKey ]")) {
    return;
  }
  const String* sourceName = store_->sourceNameForComponent.find(static_cast<U16>(mcastKey.index));
  if (!filter(sourceName != nullptr, "sourceName")) {
    return;
  }
  const String source = *sourceName;
  if (!response->success()) {
    TRACE(3, "The multicast group of {} was refused", source);
    deleteMulticastDestination(source);
    return;
  }
  if (response->multicastId() > DestinationId::destDrop) {
    TRACE(3, "Multicast id {} of {} is no destination; {} keeps what it has", response->multicastId(), mcastKey,
          source);
    return;
  }
  const DestinationId destination(DestinationId::idTypeMulticast, response->multicastId());
  TRACE(7, "Line 401: merge( mcastStream ): sourceName={} destination={}", source, destination);
  // A source that holds an id has its list of groups: the id goes in the step that makes the list shorter than two.
  const auto nhgList = store_->nexthopGroupList(source);
  publish(source, nhgList ? *nhgList : *std::make_shared<const NexthopGroupList>(), destination,
          Publication::multicast);
}

}  // namespace Hardware::Duve::Mivo
