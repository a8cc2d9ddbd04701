// The stages that choose each source's via of each of its groups, ask for the source's destination whenever something
// that it depends on changes, and take members whose via has gone out of the source's multicast request.

#include <algorithm>

#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"

namespace Hardware::Duve::Mivo {

void NexthopGroupDestinationSm::eventToSourceNhgConfigStream(const String& nhgName, const String& sourceName,
                                                             bool added) {
  TRACE(7, "sourceNhgConfigStream = from( sourceNameList[].sourceName[] ): nhgName={} sourceName={} added={}", nhgName,
        sourceName, added);
  // A pair that goes has lost its via already, with the source's configuration.
  added ? eventToNhgViaWriteStream(nhgName, designatedVia(nhgName), sourceName)
        : eventToDestinationRequestStream(sourceName);
}

void NexthopGroupDestinationSm::eventToPmapConfigStream(const String& sourceName) {
  TRACE(7, "pmapConfigStream = from( nexthopGroupList[].nexthopGroupName[] ): pmapCmapName={}", sourceName);
  eventToDestinationRequestStream(sourceName);
}

void NexthopGroupDestinationSm::eventToNhgStatusStream(const String& nhgName) {
  TRACE(7, "nhgStatusStream = from( nhgStatus.nexthopIndex[] ): nhgName={}", nhgName);
  const auto sources = store_->sourceNameList(nhgName);
  if (filter(sources != nullptr, "sourceNameList")) {
    flatten("( *sourceNameList ).sourceName", sources->sourceName,
            [&](const String& sourceName) { eventToDestinationRequestStream(sourceName); });
  }
}

void NexthopGroupDestinationSm::eventToNhgTypeStream(const String& nhgName) {
  TRACE(7, "nhgTypeStream = from( nhgStatus.allNexthopGroupType[] ): nhgName={}", nhgName);
  eventToNhgViaStream(nhgName);
}

void NexthopGroupDestinationSm::eventToNhgViaStatusStream(const String& nhgName) {
  TRACE(7, "nhgViaStatusStream = from( nhgStatus.nexthopGroupHwAdj[].{{ version }} ): nhgName={}", nhgName);
  eventToNhgViaStream(nhgName);
}

void NexthopGroupDestinationSm::eventToNhgViaStream(const String& nhgName) {
  TRACE(7, "nhgViaStream = merge( nhgViaStatusStream, nhgTypeStream ): nhgName={}", nhgName);
  const auto sources = store_->sourceNameList(nhgName);
  if (!filter(sources != nullptr, "sourceNameList")) {
    return;
  }
  const Via via = designatedVia(nhgName);
  flatten("( *sourceNameList ).sourceName", sources->sourceName,
          [&](const String& sourceName) { eventToNhgViaWriteStream(nhgName, via, sourceName); });
}

void NexthopGroupDestinationSm::eventToNhgViaWriteStream(const String& nhgName, const Via& nhgHwVia,
                                                         const String& sourceName) {
  TRACE(7, "nhgViaWriteStream = merge( sourceNhgConfigStream, nhgViaStream ): nhgName={} nhgHwVia={} sourceName={}",
        nhgName, nhgHwVia, sourceName);
  // A group without a via offers its sources none.
  const Oyx::Step target = "hwViaList[ sourceName ].nhgHwVia[ nhgName ]";
  if (nhgHwVia != Via()) {
    into(target, sourceName, nhgName).write(store_->hwViaListIs(sourceName)->nhgHwVia, nhgHwVia);
  } else {
    deleteVia(target, sourceName, nhgName);
  }
  // The check only tells; the group is used whatever its type.
  const String unsupported = helper_->isSupportedNexthopGroupType(nhgName, sourceName);
  TRACE(8, "{}", unsupported);
  eventToDestinationRequestStream(sourceName);
}

// Until every tap port and policy class has been scanned with all its groups, a source would pass through lists that
// are only partly built: it could lose its component id and its request on the way. Those requests wait.
void NexthopGroupDestinationSm::eventToDestinationRequestStream(const String& sourceName) {
  TRACE(7,
        "destinationRequestStream = merge( sourceNhgConfigStream, pmapConfigStream, nhgStatusStream, "
        "nhgViaWriteStream ): sourceName={}",
        sourceName);
  if (!heldDestinationRequestsOutput_.ready() && !runningHeldRequests_) {
    TRACE(8, "Holding the destination request of {} until the sources are scanned", sourceName);
    heldDestinationRequests_.insert(sourceName);
    return;
  }
  const auto nhgList = store_->nexthopGroupList(sourceName);
  nhgList && !nhgList->nexthopGroupName.empty() ? eventToOyx_pipeline1(sourceName) : eventToOyx_pipeline0(sourceName);
}

void NexthopGroupDestinationSm::runHeldDestinationRequests() {
  runningHeldRequests_ = true;
  runHeldRequestWithdrawals();
  for (const String& sourceName : std::exchange(heldDestinationRequests_, {})) {
    TRACE(8, "Running the held destination request of {}", sourceName);
    eventToDestinationRequestStream(sourceName);
  }
  runningHeldRequests_ = false;
}

Nox::NexthopGroupHwVia NexthopGroupDestinationSm::designatedVia(const String& nhgName) const {
  const auto nhgHwAdj = nhgStatus_->nexthopGroupHwAdj(nhgName);
  return nhgHwAdj ? helper_->findDesignatedHwVia(*nhgHwAdj) : Via();
}

void NexthopGroupDestinationSm::eventToNhgChosenViaStream(const String& sourceName, const String& nhgName) {
  TRACE(7, "nhgChosenViaStream = from( hwViaList[].nhgHwVia[] ): pmapCmapName={} nhgName={}", sourceName, nhgName);
  eventToMcastCleanupStream(nhgName, sourceName);
}

// Runs inside the write of the via, before the destination request that follows it adds the new via's member.
void NexthopGroupDestinationSm::eventToMcastCleanupStream(const String& nhgName, const String& sourceName) {
  TRACE(7, "mcastCleanupStream = merge( nhgChosenViaStream ): nhgName={} sourceName={}", nhgName, sourceName);
  const auto componentId = mivoStatus_->sourceComponentIdMap.get(sourceName);
  if (!componentId) {
    return;
  }
  const GroupKey mcastKey = mcastKeyOf(*componentId);
  if (!filter(mcastConfig_->requestHas(mcastKey), "maybeRequest")) {
    return;
  }
  const auto programmed = store_->programmedHwViaCache(sourceName);
  if (!filter(programmed != nullptr, "programmedHwViaCache[ sourceName ]")) {
    return;
  }
  const Maybe<Via> oldNhgHwVia = programmed->nhgHwVia.get(nhgName);
  if (!filter(oldNhgHwVia.has_value(), "oldNhgHwVia")) {
    return;
  }
  const auto chosen = store_->hwViaList(sourceName);
  if (chosen && chosen->nhgHwVia.get(nhgName) == oldNhgHwVia) {
    return;
  }
  const PortVlan portVlan = memberOf(*oldNhgHwVia);
  // Two groups may reach the same port through the same outlif: the member stays while another group has it.
  const bool shared = std::ranges::any_of(programmed->nhgHwVia, [&](const auto& entry) {
    return entry.first != nhgName && memberOf(entry.second) == portVlan;
  });
  if (!shared) {
    TRACE(5, "Removing {} for nhg:{} on source:{}", portVlan, nhgName, sourceName);
    writeMember(mcastKey, portVlan, false);
  }
  into("programmedHwViaCache[ sourceName ].nhgHwVia[ nhgName ]", sourceName, nhgName)
      .write(programmed->nhgHwVia, std::nullopt);
  if (programmed->nhgHwVia.empty()) {
    store_->programmedHwViaCacheDel(sourceName);
  }
  withdrawUnprogrammedChoice(nhgName);
  if (shared) {
    return;
  }
  const auto request = mcastConfig_->request(mcastKey);
  if (!filter(request != nullptr, "maybeRequest")) {
    // The multicast group went with its last member: the source must not keep sending to its id.
    deleteMulticastDestination(sourceName);
    return;
  }
  into("request.requestId").inserting(request->requestId() + 1);
  request->requestIdInc(1);
}

}  // namespace Hardware::Duve::Mivo
