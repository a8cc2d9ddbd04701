/*
 * Each association change edits the published status, the group objects in helperStatus_ or the
 * reverse map from tool interface to groups, and then hands the group to the component helper for
 * evaluation. A LAG sits in a group as a pair of the LAG and one chosen member, in either the
 * hardware or the software map; the LAG's own id stands in while no member is chosen. LAG
 * destination changes find their groups through the reverse map, so it must stay in step with the
 * group entries.
 */
#include <algorithm>

#include "DuveMivo/common/DuveMivoCommonData.h"
#include "DuveMivo/multicast/DuveMivoMcastSm.h"
#include "DuveMivo/multicast/TapAggGroupComponentHelper.h"
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/multicast/TapAggUtils.h"
#include "DuveMivo/multicast/ToolGroup.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "platform/entities/MivoStatus.h"
#include "platform/framework/Assert.h"
#include "platform/framework/Trace.h"

// How tap ports, tool ports and LAGs join and leave the tool groups.

QEL_TRACE_FACILITY("DuveMivoTapAggHelper");

namespace Hardware::Duve::Mivo {
namespace {

using Vorin::IntfId;

bool isLag(IntfId intf) { return Vorin::PortChannelIntfId::isPortChannelIntfId(intf); }

/// The member that a LAG entry of a tool group holds; none for the empty id.
std::optional<IntfId> lagEntry(const Qel::Map<IntfId, IntfId>& lags, IntfId lag) {
  // An absent key and an entry holding the empty id both come back as nullopt. An entry that holds
  // the LAG's own id counts as present: the LAG is in the group but has no member chosen yet.
  const auto member = lags.get(lag);
  return member && *member ? member : std::nullopt;
}

}  // namespace

// The group takes its identity tag, MAC addresses and header removal from the port, so when
// several tap ports share a group the last one added decides them.
void TapAggHelper::addTapPortAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::addTapPortAssociation Interface: {} groupId: {}", intf, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const GroupId id(groupId);
  MivoStatus& status = *in_.smcd->status();
  const auto group = helperStatus_.toolGroup(id);
  const auto tapPort = status.tapPort(intf);
  QEL_ASSERT_AS(group, "toolGroup", "Tool Group not Found when adding a Tap session.");
  QEL_ASSERT_AS(tapPort, "tapPort", "Tap Port not configured, can not add session.");
  tapPort->groupIdIs(id);
  group->idTagIs(tapPort->identityTag());
  group->macAddressIs(tapPort->macAddress());
  group->tapHeaderRemoveIs(tapPort->tapHeaderRemove());

  const auto session = status.session.get(intf);
  // The port already has a session in this group, as when a replay confirms it. Clearing the dirty
  // mark is what keeps the sweep from deleting that session.
  if (session && session->groupId == group->groupId()) {
    sessionDirtyDel(intf);
    return;
  }
  // A move from group 5 to group 7 is done as a deletion followed by a fresh session, not as an
  // edit of the old one.
  if (session) {
    status.sessionDel(intf);
  }
  status.sessionIs(intf, VaveZirUze::Session{.groupId = group->groupId(), .groupName = group->name()});
  groupCompHelper()->handleToolGroup(id);
  sessionDirtyDel(intf);
}

void TapAggHelper::removeTapPortAssociation(IntfId intf) {
  TRACE(5, "TapAggHelper::removeTapPortAssociation Interface: {}", intf);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  MivoStatus& status = *in_.smcd->status();
  const auto tapPort = status.tapPort(intf);
  QEL_ASSERT_AS(tapPort, "tapPort", "Tap port is already gone?.");
  // The id has to be read before the port's group is cleared, because the old group is evaluated
  // last, when neither the port nor a session names it any more.
  const GroupId oldGroup = tapPort->groupId();
  tapPort->groupIdIs(GroupId());
  status.sessionDel(intf);
  groupCompHelper()->handleToolGroup(oldGroup);
}

// The session's group is not compared.
void TapAggHelper::verifyTapPortAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::verifyTapPortAssociation Interface: {} groupId: {}", intf, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const MivoStatus& status = *in_.smcd->status();
  QEL_ASSERT_AS(helperStatus_.toolGroupHas(GroupId(groupId)), "toolGroup", "Who touched my tool group?");
  QEL_ASSERT_AS(status.tapPortHas(intf), "tapPort", "What happened to my Tap Port?");
  QEL_ASSERT_AS(status.sessionHas(intf), "session", "Where is the session?");
}

void TapAggHelper::addTapTunnelAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::addTapTunnelAssociation Interface: {} groupId: {}", intf, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const GroupId id(groupId);
  QEL_ASSERT_AS(helperStatus_.toolGroupHas(id), "toolGroup", "Tool Group not Found.");
  // A tunnel that is not in the status yet is passed over quietly, while a missing group is an
  // assertion failure.
  if (in_.smcd->status()->tapTunnelHas(intf)) {
    groupCompHelper()->handleToolGroup(id);
  }
}

void TapAggHelper::removeTapTunnelAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::removeTapTunnelAssociation Interface: {}", intf);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  groupCompHelper()->handleToolGroup(GroupId(groupId));
}

void TapAggHelper::addToolPortAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::addToolPortAssociation Interface: {} groupId: {}", intf, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const GroupId id(groupId);
  const auto group = helperStatus_.toolGroup(id);
  QEL_ASSERT_AS(group, "toolGroup", "Tool Group is missing.");
  // A LAG gets a designated member and need not be a configured tool port. A plain port must be
  // one, and adding it twice ends early; a repeated LAG addition still refreshes the reverse map
  // and evaluates the group.
  if (isLag(intf)) {
    addOrUpdateLagInToolGroup(intf, groupId);
  } else {
    QEL_ASSERT_AS(in_.smcd->status()->toolPortHas(intf), "toolPort", "Tool port is not yet configured?");
    if (group->toolPort(intf)) {
      TRACE(3, "Tool port {} is already in tool group {}. No need to add again.", intf, groupId);
      return;
    }
    group->toolPortIs(intf, true);
  }
  updateToolPortToGroupMap(intf, group->groupId(), true, 0);
  groupCompHelper()->handleToolGroup(id);
}

void TapAggHelper::removeToolPortAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::removeToolPortAssociation Interface: {} groupId: {}", intf, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const GroupId id(groupId);
  const auto group = helperStatus_.toolGroup(id);
  QEL_ASSERT_AS(group, "toolGroup", "Tool Group is missing.");
  if (isLag(intf)) {
    // Both maps are cleared because the LAG may have been entered under either kind, whatever its
    // destination says now.
    group->hwLagDel(intf);
    group->swLagDel(intf);
  } else {
    group->toolPortDel(intf);
  }
  updateToolPortToGroupMap(intf, groupId, false, 0);
  groupCompHelper()->handleToolGroup(id);
}

// A group that has no tap port, or whose request is not answered yet, has no destination: that is not checked.
void TapAggHelper::verifyToolPortAssociation(IntfId intf, U32 groupId) {
  TRACE(5, "TapAggHelper::verifyToolPortAssociation Interface: {} groupId: {}", intf, groupId);
  const GroupId id(groupId);
  const auto group = helperStatus_.toolGroup(id);
  QEL_ASSERT_AS(group, "toolGroup", "Tool Group is missing.");
  if (isLag(intf)) {
    QEL_ASSERT_AS(lagEntry(group->hwLag, intf) || lagEntry(group->swLag, intf), "lag",
                  "LAG interface is not in the given group.");
  } else {
    QEL_ASSERT_AS(group->toolPort(intf), "toolPort", "Tool port is not in the given group.");
  }
  const auto groups = helperStatus_.toolPortToGroupMap.get(intf);
  QEL_ASSERT_AS(groups && groups->group(id), "reverseMap", "Tool interface is not in reverse map.");
}

void TapAggHelper::updateToolPortToGroupMap(IntfId intf, U32 groupId, bool add, U32 recurseDepth) {
  // Depth 0 is the interface the caller named and depth 1 a member of it. The limit also ends the
  // recursion should the membership data ever refer back to itself.
  if (recurseDepth > 1) {
    TRACE(3, "updateToolPortToGroupMap Should not recurse more than 1");
    return;
  }
  const GroupId id(groupId);
  GroupIdList list = helperStatus_.toolPortToGroupMap(intf);
  if (add) {
    list.groupIs(id, true);
  } else {
    list.groupDel(id);
  }
  // A list left empty takes its key with it: a port in groups 3 and 4 keeps an entry with 4 after
  // leaving 3, and has none after leaving 4 as well.
  if (!list) {
    helperStatus_.toolPortToGroupMapDel(intf);
  } else {
    helperStatus_.toolPortToGroupMapIs(intf, list);
  }
  if (const auto members = in_.smcd->lagToPort(intf)) {
    for (const IntfId member : members->port.keys()) {
      updateToolPortToGroupMap(member, groupId, add, recurseDepth + 1);
    }
  }
}

// Settles which map holds the LAG and which member stands for it. An entry of the wrong kind is
// deleted, one of the right kind with a real member is kept, and otherwise a member is picked. The
// group is not evaluated here; the callers do that afterwards.
void TapAggHelper::addOrUpdateLagInToolGroup(IntfId lag, U32 groupId) {
  TRACE(5, "TapAggHelper::addOrUpdateLagInToolGroup Interface: {} groupId: {}", lag, groupId);
  QEL_ASSERT_AS(hwInited(), "hwInited()");
  const auto group = helperStatus_.toolGroup(GroupId(groupId));
  if (!group) {
    TRACE(5, "Skip update as interface has no tool group allocated at this time");
    return;
  }
  const auto destination = in_.smcd->lagDestId.get(lag);
  // A LAG without a destination counts as a software LAG. Once a hardware destination appears, a
  // later call moves its entry to the other map.
  const bool isHwLag = destination && destination->isHwLag;

  if (const auto member = lagEntry(group->hwLag, lag)) {
    if (!isHwLag) {
      group->hwLagDel(lag);
    } else {
      TRACE(3, "HW LAG interface {} is already in tool group {}", lag, groupId);
      if (*member != lag) {
        TRACE(3, "HW LAG {} already has a designated member. No update is necessary.", lag);
        return;
      }
    }
  }
  if (const auto member = lagEntry(group->swLag, lag)) {
    if (isHwLag) {
      group->swLagDel(lag);
    } else {
      TRACE(3, "SW LAG interface {} is already in tool group {}", lag, groupId);
      if (*member != lag) {
        TRACE(3, "SW LAG {} already has a member. No update is necessary.", lag);
        return;
      }
    }
  }

  IntfId chosen = lag;
  if (const auto members = in_.smcd->lagToPort(lag)) {
    for (const IntfId port : members->port) {
      // The two directions of the membership can disagree while a port moves. If LAG 1 lists ports
      // A and B but A already maps to LAG 2, A is skipped and B is chosen.
      if (in_.smcd->portToLag(port) == lag) {
        chosen = port;
        break;
      }
    }
  }
  if (chosen == lag) {
    TRACE(3, "Port-Channel {} has no member at this time.", lag);
  }
  if (isHwLag) {
    group->hwLagIs(lag, chosen);
  } else {
    group->swLagIs(lag, chosen);
  }
}

// The group is evaluated only when its designated member is affected: a joining port matters while
// the LAG has none, and a leaving port matters if it was the designated one. The reverse map is
// brought up to date before those early returns.
void TapAggHelper::updateToolInterfaceLagMembership(IntfId lag, IntfId member, U32 groupId, bool added) {
  TRACE(5, "TapAggHelper::updateToolInterfaceLagMembership Lag: {} member: {} group: {} added: {}", lag, member,
        groupId, added);
  const GroupId id(groupId);
  const auto group = helperStatus_.toolGroup(id);
  // A port that moves between two LAGs of one group may be reported in the second LAG before it is reported gone
  // from the first: it still carries the group through the second, as a start would give it.
  const auto carriedElsewhere = [&](const Qel::Map<IntfId, IntfId>& lags) {
    // The LAG being reported is left out of the search, as it may still list the port that is
    // leaving it.
    return std::ranges::any_of(lags.keys(), [&](IntfId other) {
      const auto members = other != lag ? in_.smcd->lagToPort(other) : nullptr;
      return members && members->port.has(member);
    });
  };
  // Say port A moves from LAG 1 to LAG 2, both in group 9, and the addition is reported first. The
  // later removal finds A under LAG 2, so group 9 stays in A's list.
  if (added || !group || (!carriedElsewhere(group->hwLag) && !carriedElsewhere(group->swLag))) {
    updateToolPortToGroupMap(member, groupId, added, 0);
  }
  if (!group) {
    TRACE(5, "Skip update as interface has no tool group allocated at this time");
    return;
  }
  const auto hwMember = lagEntry(group->hwLag, lag);
  const bool hardware = hwMember.has_value();
  const auto current = hardware ? hwMember : lagEntry(group->swLag, lag);
  if (!current) {
    TRACE(3, "LAG interface {} is not in tool group {}. Membership change ignored.", lag, groupId);
    return;
  }
  if (added) {
    if (*current != lag) {
      TRACE(3, "Port-channel {} already has a designated member {} New member addition ignored.", lag, *current);
      return;
    }
    addOrUpdateLagInToolGroup(lag, groupId);
    groupCompHelper()->handleToolGroup(id);
    return;
  }
  if (*current != member) {
    TRACE(3, "{} is not the designated member for LAG interface {}. Removal ignored.", member, lag);
    return;
  }
  TRACE(3, "Port-channel {} lost its designated member {}", lag, member);
  if (hardware) {
    // Putting the LAG's own id back marks the place as free. Without this step
    // addOrUpdateLagInToolGroup would find the lost member still designated and return without
    // choosing another.
    group->hwLagIs(lag, lag);
  } else {
    group->swLagIs(lag, lag);
  }
  addOrUpdateLagInToolGroup(lag, groupId);
  groupCompHelper()->handleToolGroup(id);
}

// A group's LAG entry is settled, and its components evaluated, before its destination is published again: a
// destination change that comes before the membership then neither trips over the LAG nor loses its first member.
void TapAggHelper::handleLagDestIdChange(IntfId lag) {
  TRACE(5, "TapAggHelper::handleLagDestIdChange intf: {}", lag);
  const GroupIdList groups = helperStatus_.toolPortToGroupMap(lag);
  helperStatus_.tcamSupportsSinglePortDestIs(utils()->tcamSupportsSinglePortDest());
  for (const auto& [id, member] : groups.group()) {
    addOrUpdateLagInToolGroup(lag, id.value());
    groupCompHelper()->handleToolGroup(id);
  }
}

void TapAggHelper::handlePortMapVersion() {
  TRACE(7, "TapAggHelper::handlePortMapVersion");
  // Ports whose sppid is still invalid stay pending for a later call. The mark is removed before
  // the port is handled, so a mark set again during the handling would survive.
  for (const IntfId intf : helperStatus_.pendingTapPort.keys()) {
    if (utils()->sppidForIntf(intf).valid()) {
      helperStatus_.pendingTapPortDel(intf);
      groupCompHelper()->handleTapPort(intf);
    }
  }
}

void TapAggHelper::updateToolPortFromPortMapChange() {
  TRACE(7, "TapAggHelper::updateToolPortFromPortMapChange");
  // The tool interface cache is refreshed before any group is evaluated. One prelude and one
  // postlude then enclose the whole run, which is why the loop uses the internal handler.
  utils()->updateToolIntfCache();
  groupCompHelper()->handlersCommonPrelude();
  forEachToolGroup([this](GroupId id) { groupCompHelper()->handleToolGroupInternal(id); });
  groupCompHelper()->handlersCommonPostlude();
}

}  // namespace Hardware::Duve::Mivo
