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

void NexthopGroupDestinationSm::eventToTapStream(IntfId intfId, const String& nhgName, const Maybe<bool>& active) {
  TRACE(7, "tapStream = from( tapAggHwConfig.tapPort[].tapNexthopGroup[] ): intfId={} nhgName={} active={}", intfId,
        nhgName, active);
  const String intfName = intfId.stringValue();
  // A group whose flag is false is used all the same: only the entry counts.
  writePair(intfName, nhgName, active.has_value());

  const auto nhgList = store_->nexthopGroupList(intfName);
  if (!filter(nhgList != nullptr, "nhgList")) {
    return;
  }
  flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhg) {
    const auto port = tapAggHwConfig_->tapPort(intfId);
    if (filter(!port || !port->tapNexthopGroup.has(nhg),
               "( ( !tapAggHwConfig.tapPort[ intfId ] ) || ( !( *tapAggHwConfig.tapPort[ intfId ] ).tapNexthopGroup[ "
               "nhg ] ) )")) {
      writePair(intfName, nhg, false);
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
    flatten("( *nhgAction ).nexthopGroup", nhgAction->nexthopGroup,
            [&](const String& nhgName) { writePair(pmapCmapName, nhgName, nhgAction->nexthopGroup(nhgName)); });
  } else if (const auto nhgList = store_->nexthopGroupList(pmapCmapName); filter(nhgList != nullptr, "nhgList")) {
    flatten("( *nhgList ).nexthopGroupName", nhgList->nexthopGroupName, [&](const String& nhgName) {
      TRACE(3, "Removed {} for {} from hwViaList", nhgName, pmapCmapName);
      writePair(pmapCmapName, nhgName, false);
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
      writePair(pmapCmapName, nhgName, false);
    }
  });
}

// The group list first, then the source list, then the via: each write is an event of its own for the stages after.
// A pair that goes takes its via with it, also when a policy class sets the group's flag to false.
void NexthopGroupDestinationSm::writePair(const String& source, const String& nhgName, bool present) {
  writeNested(into("nexthopGroupList[ sourceName ].nexthopGroupName[ nhgName ]", source, nhgName),
              store_->nexthopGroupList, &NexthopGroupList::nexthopGroupName, source, present);
  writeNested(into("sourceNameList[ nhgName ].sourceName[ sourceName ]", nhgName, source), store_->sourceNameList,
              &SourceNameList::sourceName, nhgName, present);
  if (!present) {
    deleteVia(source, nhgName);
  }
  updateRequest(nhgName);
}

void NexthopGroupDestinationSm::deleteVia(const String& source, const String& nhgName) {
  writeNested(into("hwViaList[ sourceName ].nhgHwVia[ nhgName ]", source, nhgName), store_->hwViaList,
              &HwViaList::nhgHwVia, source, Maybe<Via>());
}

// The request is rewritten on every update: it stands while any source uses the group. A group that no source uses
// has no chosen interface either.
void NexthopGroupDestinationSm::updateRequest(const String& nhgName) {
  const bool used = store_->sourceNameListHas(nhgName);
  nexthopGroupRequestOutput_.seenIs(nhgName);
  into("nhgConfig.nexthopGroupRequest[ nhgName ]", nhgName)
      .write(nhgConfig_->nexthopGroupRequest, used ? std::optional(true) : std::nullopt);
  if (!used && mcastNhgSelection_->chosenIntfHas(nhgName)) {
    chosenIntfOutput_.seenIs(nhgName);
    into("mcastNhgSelection.chosenIntf[ nhgName ]", nhgName).write(mcastNhgSelection_->chosenIntf, std::nullopt);
  }
}

}  // namespace Hardware::Duve::Mivo
