// The stages that turn tap ports and policy classes into pairs of source and nexthop group.

#include "DuveMivo/tap/nexthop/NexthopGroupDestinationSm.h"
#include "platform/entities/TapAgg.h"

namespace Hardware::Duve::Mivo {

namespace {

/// Writes one member of a list under `outer`, so that the entry exists exactly while its list is not empty.
template <class List, class Members, class Member>
void writeNested(const Oyx::Into<Pelto::String, Member>& step, Qel::Entities<Pelto::String, List>& lists,
                 Members List::*members, const Pelto::String& outer, const auto& value) {
  if (value) {
    step.write((*lists.is(outer)).*members, value);
  } else if (const auto list = lists(outer)) {
    step.write((*list).*members, value);
    if (((*list).*members).empty()) {
      lists.del(outer);
    }
  }
}

}  // namespace

/// How the writes of one pair of source and group are traced: each stream names the two as it calls them.
struct NexthopGroupDestinationSm::PairTexts {
  Oyx::Step groups;
  Oyx::Step sources;
  Oyx::Step via;
  Oyx::Step request;
};

namespace {

const NexthopGroupDestinationSm::PairTexts tapTexts{
    "nexthopGroupList[ intfName ].nexthopGroupName[ nhgName ]", "sourceNameList[ nhgName ].sourceName[ intfName ]",
    "hwViaList[ intfName ].nhgHwVia[ nhgName ]", "nhgConfig.nexthopGroupRequest[ nhgName ]"};
const NexthopGroupDestinationSm::PairTexts tapSweepTexts{
    "nexthopGroupList[ intfName ].nexthopGroupName[ nhg ]", "sourceNameList[ nhg ].sourceName[ intfName ]",
    "hwViaList[ intfName ].nhgHwVia[ nhg ]", "nhgConfig.nexthopGroupRequest[ nhg ]"};
const NexthopGroupDestinationSm::PairTexts policyTexts{"nexthopGroupList[ pmapCmapName ].nexthopGroupName[ nhgName ]",
                                                       "sourceNameList[ nhgName ].sourceName[ pmapCmapName ]",
                                                       "hwViaList[ pmapCmapName ].nhgHwVia[ nhgName ]",
                                                       "nhgConfig.nexthopGroupRequest[ nhgName ]"};

}  // namespace

void NexthopGroupDestinationSm::eventToTapStream(IntfId intfId, const String& nhgName, const Maybe<bool>& active) {
  TRACE(7, "tapStream = from( tapAggHwConfig.tapPort[].tapNexthopGroup[] ): intfId={} nhgName={} active={}", intfId,
        nhgName, active);
  const String intfName = intfId.stringValue();
  // A group whose flag is false is used all the same: only the entry counts.
  if (active) {
    addPair(tapTexts, intfName, nhgName);
  } else {
    writeGroup(tapTexts, intfName, nhgName, false);
    writeSource(tapTexts, intfName, nhgName, false);
    updateRequest(tapTexts.request, nhgName);
    deleteVia(tapTexts.via, intfName, nhgName);
  }

  const auto nhgList = store_->nexthopGroupList(intfName);
  if (!filter(nhgList != nullptr, "nhgList")) {
    return;
  }
  flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhg) {
    const auto port = tapAggHwConfig_->tapPort(intfId);
    if (filter(!port || !port->tapNexthopGroup.has(nhg),
               "( ( !tapAggHwConfig.tapPort[ intfId ] ) || ( !( *tapAggHwConfig.tapPort[ intfId ] ).tapNexthopGroup[ "
               "nhg ] ) )")) {
      removePair(tapSweepTexts, intfName, nhg);
    }
  });
}

void NexthopGroupDestinationSm::eventToPolicyStream(
    const String&, const String& pmapCmapName,
    const Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap>& nhgAction) {
  TRACE(7,
        "policyStream = from( tapAggPmapGroupConfigDir.entityPtr< PmapGroupConfig >[].tapAggInternalNexthopGroupMap[]."
        "{{ kickTime }} ): pmapCmapName={} nhgAction={}",
        pmapCmapName, nhgAction != nullptr);
  if (nhgAction) {
    // A group whose flag turns false goes with its via, as every other removal takes it.
    flatten("( *nhgAction ).nexthopGroup", nhgAction->nexthopGroup, [&](const String& nhgName) {
      nhgAction->nexthopGroup(nhgName) ? addPair(policyTexts, pmapCmapName, nhgName)
                                       : removePair(policyTexts, pmapCmapName, nhgName);
    });
  } else if (const auto nhgList = store_->nexthopGroupList(pmapCmapName); filter(nhgList != nullptr, "nhgList")) {
    flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhgName) {
      writeGroup(policyTexts, pmapCmapName, nhgName, false);
      TRACE(3, "Removed {} for {} from hwViaList", nhgName, pmapCmapName);
      deleteVia(policyTexts.via, pmapCmapName, nhgName);
      writeSource(policyTexts, pmapCmapName, nhgName, false);
      updateRequest(policyTexts.request, nhgName);
    });
  }
  eventToUpdatePolicyStream(pmapCmapName, nhgAction);
}

void NexthopGroupDestinationSm::eventToUpdatePolicyStream(
    const String& pmapCmapName, const Pelto::Ptr<const TapAgg::TapAggInternalNexthopGroupMap>& nhgAction) {
  TRACE(7, "updatePolicyStream = merge( policyStream ): pmapCmapName={} nhgAction={}", pmapCmapName,
        nhgAction != nullptr);
  const auto nhgList = store_->nexthopGroupList(pmapCmapName);
  if (!filter(nhgList != nullptr, "nhgList")) {
    return;
  }
  flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhgName) {
    if (filter(nhgAction && !nhgAction->nexthopGroup.has(nhgName),
               "( nhgAction && ( !( *nhgAction ).nexthopGroup[ nhgName ] ) )")) {
      removePair(policyTexts, pmapCmapName, nhgName);
    }
  });
}

// Each write is an event of its own for the stages after, so the order of the writes is the order of what follows.
void NexthopGroupDestinationSm::addPair(const PairTexts& texts, const String& source, const String& nhgName) {
  writeGroup(texts, source, nhgName, true);
  writeSource(texts, source, nhgName, true);
  updateRequest(texts.request, nhgName);
}

void NexthopGroupDestinationSm::removePair(const PairTexts& texts, const String& source, const String& nhgName) {
  writeGroup(texts, source, nhgName, false);
  writeSource(texts, source, nhgName, false);
  deleteVia(texts.via, source, nhgName);
  updateRequest(texts.request, nhgName);
}

void NexthopGroupDestinationSm::writeGroup(const PairTexts& texts, const String& source, const String& nhgName,
                                           bool present) {
  writeNested(into(texts.groups, source, nhgName), store_->nexthopGroupList, &NexthopGroupList::nexthopGroupName,
              source, present);
}

void NexthopGroupDestinationSm::writeSource(const PairTexts& texts, const String& source, const String& nhgName,
                                            bool present) {
  writeNested(into(texts.sources, nhgName, source), store_->sourceNameList, &SourceNameList::sourceName, nhgName,
              present);
}

void NexthopGroupDestinationSm::deleteVia(Oyx::Step target, const String& source, const String& nhgName) {
  writeNested(into(target, source, nhgName), store_->hwViaList, &HwViaList::nhgHwVia, source, Maybe<Via>());
}

// The request is rewritten on every update: it stands while any source uses the group. A group that no source uses
// has no chosen interface either. Until every tap port and policy class has been scanned, a group that no source has
// named yet may belong to one still to come: withdrawn now, the service would take its index away and hand it out
// again in a new order, and the entries written earlier would send to another group's index meanwhile. Its request
// stays until the scan is done.
void NexthopGroupDestinationSm::updateRequest(Oyx::Step target, const String& nhgName) {
  const bool used = store_->sourceNameListHas(nhgName);
  if (!used && !heldDestinationRequestsOutput_.ready() && !runningHeldRequests_) {
    TRACE(8, "Holding the withdrawal of the request for {} until the sources are scanned", nhgName);
    heldRequestWithdrawals_.insert(nhgName);
    return;
  }
  nexthopGroupRequestOutput_.seenIs(nhgName);
  into(target, nhgName).write(nhgConfig_->nexthopGroupRequest, used ? std::optional(true) : std::nullopt);
  if (!used && mcastNhgSelection_->chosenIntfHas(nhgName)) {
    chosenIntfOutput_.seenIs(nhgName);
    into("mcastNhgSelection.chosenIntf[ nhgName ]", nhgName).write(mcastNhgSelection_->chosenIntf, std::nullopt);
  }
}

void NexthopGroupDestinationSm::runHeldRequestWithdrawals() {
  for (const String& nhgName : std::exchange(heldRequestWithdrawals_, {})) {
    updateRequest(tapTexts.request, nhgName);
  }
}

}  // namespace Hardware::Duve::Mivo
