#pragma once

#include <stdexcept>

#include "DuveMivo/multicast/GroupIdList.h"
#include "DuveMivo/multicast/ToolGroup.h"

namespace Hardware::Duve::Mivo {

/// The bookkeeping of TAP aggregation that several components share. Nobody watches it, and no mutator touches a second
/// collection: the writer keeps them consistent. `foo.take(key)` removes an entry and answers it, or the empty value
/// (an invalid group id, the empty interface, an empty list, false) if there was none.
struct TapAggHelperStatus : Pelto::Node {
  // These four quiet parts of the machinery while the configuration is replayed after a restart.
  /// A snoop profile that cannot be had is traced, not logged.
  QEL_ATTR(bool, replayNoLog);
  QEL_ATTR(bool, replayNoComponentHandling);
  QEL_ATTR(bool, replayNoHandlersCommonPostlude);
  QEL_ATTR(bool, replayingKeepUnusedSnoopProfiles);

  QEL_MAP(VaveZirUze::GroupId, Pelto::Ptr<ToolGroup>, toolGroup);
  QEL_MAP(Pelto::String, VaveZirUze::GroupId, toolGroupId);
  /// The groups that each tool port belongs to.
  QEL_MAP(Vorin::IntfId, GroupIdList, toolPortToGroupMap);
  /// The TAP tunnel that a group was allocated for, as its default group or for one of its tap members.
  QEL_MAP(VaveZirUze::GroupId, Vorin::IntfId, tapTunnelGroupId);
  QEL_SET(U32, usedOutAcIndex);
  /// Tap ports whose configuration was missing when their tool groups were handled.
  QEL_MAP(Vorin::IntfId, bool, pendingTapPort);
  /// Every TAP TCAM has the outlif action, so a destination of one port needs no multicast group.
  QEL_ATTR(bool, tcamSupportsSinglePortDest);

  /// Files a tool group under its own id. Throws `std::invalid_argument` for a null one.
  void toolGroupIs(const Pelto::Ptr<ToolGroup>& group) {
    if (!group) {
      throw std::invalid_argument("toolGroup must not be null");
    }
    toolGroup.is(group->groupId(), group);
  }
};

}  // namespace Hardware::Duve::Mivo
