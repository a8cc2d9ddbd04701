/*
 * Gives TAP tunnels their aggregation groups and keeps them in line with the tunnel configuration.
 * A change of configuration leads to one of two handlers, for the tunnel's own group or for that
 * of a member; it obtains a group id if there is none, sends the group's full contents to the
 * machine and then associates the tunnel or member with the id. Removal undoes the association and
 * the status entry, forgets the id and schedules a cleanup. An id of 0 means that there is no
 * group, and the added flags keep an association from being made twice.
 */
#include "DuveMivo/multicast/TapAggHelperStatus.h"
#include "DuveMivo/tap/jericho/TapAggHelper.h"
#include "DuveMivo/tap/jericho/TapAggSmNested.h"
#include "platform/framework/Trace.h"

// The groups of TAP tunnels: "gr_TUNNEL" for what the tunnel names itself, "gr_TUNNEL_MEMBER" for each tap member.

QEL_TRACE_FACILITY("DuveMivoTapAggSm");

namespace Hardware::Duve::Mivo {

using Interface::TapDestination;
using Interface::TunnelIntfConfig;
using Vorin::IntfId;

namespace {

Nox::AllocatedGroupInfo groupInfo(U32 id, const Pelto::String& name, const Qel::Set<Pelto::String>& groups,
                                  const Qel::Set<IntfId>& intfs) {
  // Built from nothing at each call, so it lists all that the configuration names now. A tool
  // group or interface taken out of the configuration is simply absent from the next info.
  Nox::AllocatedGroupInfo info(id);
  info.nameIs(name);
  for (const Pelto::String& group : groups) {
    info.aggGroupIs(group, true);
  }
  for (const IntfId intf : intfs) {
    info.aggIntfIs(intf, true);
  }
  return info;
}

}  // namespace

/// Tells its tunnel when the destination of its tap member changes.
class TapAggSm::QelTapTunnel::NestedSm_TapMember : public Qel::Reactor {
 public:
  NestedSm_TapMember(QelTapTunnel& tunnel, const Pelto::Ptr<const TapDestination>& destination) : tunnel_(tunnel) {
    point(destination);
  }

  void point(const Pelto::Ptr<const TapDestination>& destination) {
    // Only moves the watches. That the destination was replaced is reported by the tunnel's own
    // watch on `tapMemberIntf`, which updates the group.
    unwatchAll();
    const IntfId member = destination->intfId();
    // Captures the member's id and not the destination, so the tunnel looks up the current
    // destination when the change arrives.
    const auto changed = [this, member] { tunnel_.handleTapMemberGroupOrRawIntf(member); };
    watch(destination->tapGroup, changed);
    watch(destination->tapRawIntf, changed);
  }

 private:
  QelTapTunnel& tunnel_;
};

TapAggSm::QelTapTunnel::Hooks TapAggSm::QelTapTunnel::hooks(TapAggSm& sm) {
  return {
      .create =
          [&sm](const IntfId&, const Pelto::Ptr<const TunnelIntfConfig>& config) {
            return std::make_shared<QelTapTunnel>(sm, config);
          },
      .repoint = [](QelTapTunnel& tunnel, const Pelto::Ptr<const TunnelIntfConfig>& config) { tunnel.point(config); },
      .retire = [](const IntfId&, QelTapTunnel& tunnel) { tunnel.prepareToDie(); },
  };
}

TapAggSm::QelTapTunnel::QelTapTunnel(TapAggSm& sm, Pelto::Ptr<const TunnelIntfConfig> config)
    : sm_(sm), config_(std::move(config)), intf_(config_->intfId()) {
  // `intf_` is set once from this first configuration and is not changed by `point`, so a later
  // configuration has to be one for the same interface.
  watchConfig();
  handleInitialized();
}

// The handlers run before the member reactors follow a change.
void TapAggSm::QelTapTunnel::watchConfig() {
  unwatchAll();
  watch(config_->tapRawIntf, &QelTapTunnel::handleDefaultIntf);
  watch(config_->tapGroup, &QelTapTunnel::handleDefaultGroup);
  watch(config_->tapMemberIntf, &QelTapTunnel::handleTapMember);
  // Made anew so that the member reactors belong to the current `config_`. It has no retire hook:
  // a member that goes is seen by the watch on `tapMemberIntf` above, and its group is removed
  // from there.
  tapMember_ = std::make_shared<Qel::ReactorPerEntry<IntfId, TapDestination, NestedSm_TapMember>>(*this);
  tapMember_->track(
      config_->tapMemberIntf,
      {
          .create =
              [this](const IntfId&, const Pelto::Ptr<const TapDestination>& destination) {
                return std::make_shared<NestedSm_TapMember>(*this, destination);
              },
          .repoint = [](NestedSm_TapMember& member,
                        const Pelto::Ptr<const TapDestination>& destination) { member.point(destination); },
      });
}

void TapAggSm::QelTapTunnel::point(const Pelto::Ptr<const TunnelIntfConfig>& config) {
  // Gathers the members of both configurations, the old ones before `config_` is overwritten. With
  // members A and B before and B and C after, all three are handled: A has no destination and
  // loses its group, B is updated and C gets a group.
  std::set<IntfId> members;
  for (const auto& [member, destination] : config_->tapMemberIntf) {
    members.insert(member);
  }
  config_ = config;
  watchConfig();
  for (const auto& [member, destination] : config_->tapMemberIntf) {
    members.insert(member);
  }
  if (!initialized_) {
    return;
  }
  // The new configuration replaces the old one whole: a member that it lacks loses its group.
  handleDefaultGroupOrRawIntf();
  for (const IntfId member : members) {
    handleTapMemberGroupOrRawIntf(member);
  }
}

U32 TapAggSm::QelTapTunnel::tapMemberGroupId(IntfId member) const {
  const auto id = tapMemberGroupId_.find(member);
  // Looks up without inserting. An entry in the map stands for a group that was obtained, and
  // `handleTapMemberGroupOrRawIntf` asks for one when the entry is missing.
  return id == tapMemberGroupId_.end() ? 0 : id->second;
}

void TapAggSm::QelTapTunnel::handleInitialized() {
  TRACE(6, "TapAggSm::QelTapTunnelhandleInitialized intf: {}", intf_);
  // `initialized_` then stays false, and `point` moves the watches without touching any group.
  if (!sm_.initialized()) {
    TRACE(3, "Parent not yet initialized, returning");
    return;
  }
  initialized_ = true;
  for (const auto& [member, destination] : config_->tapMemberIntf) {
    handleTapMemberGroupOrRawIntf(member);
  }
  // A tunnel that names no tool group and no raw interface gets no group of its own; its members
  // have theirs regardless. Should the allocation fail, the handler called next asks once more.
  if (!config_->tapGroup.empty() || !config_->tapRawIntf.empty()) {
    allocateDefaultGroupId();
    handleDefaultGroupOrRawIntf();
  }
}

void TapAggSm::QelTapTunnel::handleDefaultIntf(IntfId intf) {
  TRACE(6, "TapAggSm::QelTapTunnelhandleDefaultIntf {} ( intfId: {} )", intf_, intf);
  handleDefaultGroupOrRawIntf();
}

void TapAggSm::QelTapTunnel::handleDefaultGroup(const Pelto::String& name) {
  TRACE(6, "TapAggSm::QelTapTunnelhandleDefaultGroup {} ( group: {} )", intf_, name);
  handleDefaultGroupOrRawIntf();
}

// Serves for a member that was added, replaced or removed; the handler tells them apart by looking
// the member up in `config_`.
void TapAggSm::QelTapTunnel::handleTapMember(IntfId member) { handleTapMemberGroupOrRawIntf(member); }

void TapAggSm::QelTapTunnel::handleDefaultGroupOrRawIntf() {
  TRACE(6, "TapAggSm::QelTapTunnel::handleDefaultGroupOrRawIntf {}", intf_);
  // Both collections must be empty before the group goes. While either still has an entry the
  // group stays and only its contents are updated.
  if (config_->tapGroup.empty() && config_->tapRawIntf.empty()) {
    removeTunnelDefaultAssociation();
    return;
  }
  if (defaultGroupId_ == 0) {
    allocateDefaultGroupId();
  }
  // Contents are sent before the association is made, so the tunnel is not tied to a group that
  // has yet to be filled. With an id of 0 both steps are skipped, and the flag stays false for a
  // later attempt.
  if (defaultGroupId_ != 0) {
    sm_.updateTapAggGroup(getDefaultGroupName(), defaultGroupId_,
                          groupInfo(defaultGroupId_, getDefaultGroupName(), config_->tapGroup, config_->tapRawIntf));
  }
  if (!defaultGroupIdAdded_) {
    addTunnelDefaultAssociation();
  }
}

// A group that could not be had is not recorded, so that the next reaction asks again.
void TapAggSm::QelTapTunnel::allocateDefaultGroupId() {
  TRACE(6, "TapAggSm::QelTapTunnel::allocateDefaultGroupId defaultTap: {}", intf_);
  defaultGroupId_ = sm_.createTapAggGroup(getDefaultGroupName());
  if (defaultGroupId_ != 0) {
    sm_.helper_.inputs().helperStatus->tapTunnelGroupIdIs(VaveZirUze::GroupId(defaultGroupId_), intf_);
  }
}

void TapAggSm::QelTapTunnel::addTunnelDefaultAssociation() {
  TRACE(6, "TapAggSm::QelTapTunnel::addTunnelDefaultAssociation {}", intf_);
  if (defaultGroupId_ == 0) {
    TRACE(1, "TapAggSm::addTunnelDefaultAssociation GroupId is 0 -returning");
    return;
  }
  sm_.helper_.addTapTunnelAssociation(intf_, defaultGroupId_);
  defaultGroupIdAdded_ = true;
}

void TapAggSm::QelTapTunnel::removeTunnelDefaultAssociation() {
  TRACE(6, "TapAggSm::QelTapTunnel::removeTunnelDefaultAssociation {}", intf_);
  if (!defaultGroupIdAdded_) {
    TRACE(4, "TapAggSm::QelTapTunnel::removeTunnelDefaultAssociation no group Id allocated yet");
    return;
  }
  // The id is needed for both removals, so it is cleared after them. Back at 0, it makes the next
  // configuration with a tool group or raw interface ask for a new group. The group itself is not
  // deleted here but left to the scheduled cleanup.
  sm_.helper_.removeTapTunnelAssociation(intf_, defaultGroupId_);
  sm_.helper_.inputs().helperStatus->tapTunnelGroupIdDel(VaveZirUze::GroupId(defaultGroupId_));
  defaultGroupIdAdded_ = false;
  defaultGroupId_ = 0;
  sm_.scheduleGroupCleanup();
}

void TapAggSm::QelTapTunnel::handleTapMemberGroupOrRawIntf(IntfId member) {
  TRACE(6, "TapAggSm::QelTapTunnel::handleTapMemberGroupOrRawIntf tapMember: {}", member);
  const auto destination = config_->tapMemberIntf(member);
  // Only a missing destination takes the member's group away. Unlike the tunnel's own group, a
  // member's group stays when its destination names no tool group and no raw interface, and is
  // then updated with empty contents.
  if (!destination) {
    removeTunnelTapMemberAssociation(member);
    return;
  }
  if (!tapMemberGroupId_.contains(member)) {
    allocateTapMemberGroupId(member);
  }
  if (const U32 id = tapMemberGroupId(member); id != 0) {
    const Pelto::String name = getTapMemberGroupName(member);
    sm_.updateTapAggGroup(name, id, groupInfo(id, name, destination->tapGroup, destination->tapRawIntf));
  }
  if (!tapMemberGroupIdAdded_.contains(member)) {
    addTunnelTapMemberAssociation(member);
  }
}

void TapAggSm::QelTapTunnel::allocateTapMemberGroupId(IntfId member) {
  TRACE(6, "TapAggSm::QelTapTunnel::allocateTapMemberGroupId tapMember: {}", member);
  const U32 id = sm_.createTapAggGroup(getTapMemberGroupName(member));
  if (id == 0) {
    return;
  }
  tapMemberGroupId_[member] = id;
  // Recorded under the member's interface, whereas the tunnel's own group is recorded under the
  // tunnel's.
  sm_.helper_.inputs().helperStatus->tapTunnelGroupIdIs(VaveZirUze::GroupId(id), member);
}

// Derived from the constant `intf_`, so allocation and later updates use the same name.
Pelto::String TapAggSm::QelTapTunnel::getDefaultGroupName() const { return "gr_" + intf_.stringValue(); }

Pelto::String TapAggSm::QelTapTunnel::getTapMemberGroupName(IntfId member) const {
  return "gr_" + intf_.stringValue() + "_" + member.stringValue();
}

void TapAggSm::QelTapTunnel::addTunnelTapMemberAssociation(IntfId member) {
  TRACE(6, "TapAggSm::QelTapTunnel::addTunnelTapMemberAssociation tunnel: {} tapMember: {}", intf_, member);
  const U32 id = tapMemberGroupId(member);
  if (id == 0) {
    TRACE(1, "TapAggSm::addTunnelTapMemberAssociation GroupId is 0 -returning");
    return;
  }
  sm_.helper_.addTapTunnelAssociation(member, id);
  tapMemberGroupIdAdded_.insert(member);
}

void TapAggSm::QelTapTunnel::removeTunnelTapMemberAssociation(IntfId member) {
  TRACE(6, "TapAggSm::QelTapTunnel::removeTunnelTapMemberAssociation {} tapMember: {}", intf_, member);
  if (!tapMemberGroupIdAdded_.contains(member)) {
    TRACE(4, "TapAggSm::QelTapTunnel::removeTunnelTapMemberAssociation no group Id allocated yet");
    return;
  }
  // Read before the entries are erased below, since a lookup afterwards would give 0. Both entries
  // must go: a leftover id would be used again if the member came back, and a leftover mark would
  // keep it from being associated.
  const U32 id = tapMemberGroupId(member);
  sm_.helper_.removeTapTunnelAssociation(member, id);
  sm_.helper_.inputs().helperStatus->tapTunnelGroupIdDel(VaveZirUze::GroupId(id));
  tapMemberGroupIdAdded_.erase(member);
  tapMemberGroupId_.erase(member);
  sm_.scheduleGroupCleanup();
}

void TapAggSm::QelTapTunnel::prepareToDie() {
  TRACE(6, "TapAggSm::prepareToDie {}", intf_);
  if (!initialized_) {
    return;
  }
  if (defaultGroupIdAdded_) {
    removeTunnelDefaultAssociation();
  }
  // Loops over a copy because each removal erases its member from the set.
  for (const IntfId member : std::set(tapMemberGroupIdAdded_)) {
    removeTunnelTapMemberAssociation(member);
  }
  // Makes a second call return at once. The hardware cleanup is requested last, when the
  // associations have been withdrawn.
  initialized_ = false;
  sm_.doMaybeScheduleHwCleanup();
}

}  // namespace Hardware::Duve::Mivo
