#include "platform/nox/TapAggSm.h"

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Trace.h"

QEL_TRACE_FACILITY("NoxTapAggSm");

namespace Nox {
namespace {

using Vorin::IntfId;

/// The name of the group that a tap port or LAG sends to by default.
Pelto::String tapGroupName(IntfId tap) { return "gr_" + tap.stringValue(); }

template <class T>
std::set<T> setOf(const Qel::Set<T>& set) {
  return {set.begin(), set.end()};
}

/// A copy, so that the map may change while they are walked.
template <class Map>
std::vector<typename Map::key_type> keysOf(const Map& map) {
  std::vector<typename Map::key_type> keys;
  for (const auto& entry : map) {
    keys.push_back(entry.first);
  }
  return keys;
}

}  // namespace

TapAggSm::TapAggSm(Inputs inputs) : in_(std::move(inputs)) {}

TapAggSm::~TapAggSm() = default;

void TapAggSm::initializedIs(bool initialized) {
  if (initialized_ || !initialized) {
    return;
  }
  initialized_ = true;
  handleInitialized();
}

void TapAggSm::handleInitialized() {
  TRACE(0, "TapAggSm::handleInitialized");
  helper_.configReplayMark();
  reconcile();
  watchConfiguration();
  helper_.handleTcamProfile("");
  sweepTimer_.timeMinIs(in_.replayClock->now() + replaySweepDelay);
}

void TapAggSm::watchConfiguration() {
  using Tap = Bridging::Input::SwitchIntfConfig;
  using Tool = Bridging::Input::ToolIntfConfig;
  const auto changed = [this] { scheduleReconcile(); };
  watchEntries(in_.hwConfig->tapPort, changed, &Tap::tapGroup, &Tap::tapRawIntf, &Tap::truncationSize, &Tap::vxlanStrip,
               &Tap::headerRemove, &Tap::identityTag, &Tap::macAddress, &Tap::greStrip, &Tap::tapAllowedGreTunnel);
  watchEntries(in_.hwConfig->toolPort, changed, &Tool::toolGroup, &Tool::truncationSize, &Tool::idTagMode,
               &Tool::mplsPop, &Tool::vnStrip, &Tool::brStrip, &Tool::removeVlans);
  watchEntries(in_.smcd->lagToPort, changed, &NoxLagPortList::port);
  watch(in_.smcd->portToLag, changed);
  watch(in_.cliConfig->modeVersion, [this] { helper_.handleTcamProfile(""); });

  using Groups = Qel::ReactorPerEntry<Pelto::String, TapAgg::PmapGroupConfig>;
  auto policyGroups = std::make_shared<Groups>(*this);
  policyGroups->track(in_.pmapGroupConfigDir->entityPtr,
                      {.create =
                           [this, changed](const Pelto::String&, const Groups::Entry& config) {
                             auto reactor = std::make_shared<Qel::Reactor>();
                             using Map = TapAgg::TapAggInternalGroupMap;
                             reactor->watchEntries(config->tapAggInternalGroupMap, callback(changed), &Map::tapGroup,
                                                   &Map::tapRawIntf);
                             scheduleReconcile();
                             return reactor;
                           },
                       .retire = [this](const Pelto::String&, Qel::Reactor&) { scheduleReconcile(); }});
  entryWatchers_.push_back(policyGroups);
}

void TapAggSm::scheduleReconcile() { reconcileTask_.scheduleTask(); }

IntfId TapAggSm::portToLag(IntfId intf) const { return in_.smcd->portToLag(intf); }

U32 TapAggSm::groupId(const Pelto::String& name) const {
  const auto group = groups_.find(name);
  return group == groups_.end() ? TapAggHelper::noGroupId : group->second.id;
}

std::set<IntfId> TapAggSm::lagPorts(IntfId lag) const {
  const auto ports = in_.smcd->lagToPort(lag);
  return ports ? setOf(ports->port) : std::set<IntfId>{};
}

std::set<IntfId> TapAggSm::physicalPorts(IntfId intf) const {
  return Vorin::PortChannelIntfId::isPortChannelIntfId(intf) ? lagPorts(intf) : std::set<IntfId>{intf};
}

// A tool interface that is no tool port (a raw interface of a tap port, say) is not reached. A port in a LAG takes its
// LAG's part and is reached through the LAG alone, if at all: a multicast group's members name the LAG of each member
// port, so a restart finds the group of a key that holds the LAG, never the port.
std::set<IntfId> TapAggSm::members(const Group& group) const {
  std::set<IntfId> result;
  for (const auto& [intf, config] : in_.hwConfig->toolPort) {
    if (portToLag(intf) != IntfId()) {
      continue;
    }
    const bool named = std::ranges::any_of(config->toolGroup,
                                           [&](const Pelto::String& g) { return group.content.aggGroup.contains(g); });
    if (named || group.content.aggIntf.contains(intf)) {
      result.insert(intf);
    }
  }
  return result;
}

void TapAggSm::computeConfiguredGroups() {
  for (auto& [name, group] : groups_) {
    if (group.configured) {
      group.configured = false;
      group.content = AllocatedGroupInfo(group.id);
      group.tapPort.clear();
    }
  }
  // A port sends to one group: its LAG's while the LAG is a tap port with a group, else its own.
  std::map<IntfId, Group*> groupOfPort;
  for (const auto& [tap, config] : in_.hwConfig->tapPort) {
    if (config->tapGroup.empty() && config->tapRawIntf.empty()) {
      continue;
    }
    Group& group = groups_[tapGroupName(tap)];
    group.configured = true;
    group.content.aggGroup = setOf(config->tapGroup);
    group.content.aggIntf = setOf(config->tapRawIntf);
    const bool lag = Vorin::PortChannelIntfId::isPortChannelIntfId(tap);
    for (const IntfId port : physicalPorts(tap)) {
      const auto [owner, fresh] = groupOfPort.try_emplace(port, &group);
      if (!fresh && lag) {
        owner->second = &group;
      }
    }
  }
  for (const auto& [port, group] : groupOfPort) {
    group->tapPort.insert(port);
  }
  for (const auto& [dirName, entity] : in_.pmapGroupConfigDir->entityPtr) {
    const auto config = std::dynamic_pointer_cast<const TapAgg::PmapGroupConfig>(entity);
    if (!config) {
      continue;
    }
    for (const auto& [name, map] : config->tapAggInternalGroupMap) {
      Group& group = groups_[name];
      group.configured = true;
      group.content.aggGroup = setOf(map->tapGroup);
      group.content.aggIntf = setOf(map->tapRawIntf);
    }
  }
}

void TapAggSm::reconcile() {
  TRACE(7, "TapAggSm::reconcile");
  computeConfiguredGroups();

  std::map<IntfId, ToolSettings> tools;
  for (const auto& [intf, config] : in_.hwConfig->toolPort) {
    using Config = Bridging::Input::ToolIntfConfig;
    const ToolSettings settings{
        .truncationSize = config->truncationSize(),
        .identityMode = config->idTagMode() == Config::modeUnset
                            ? Bridging::Input::identityNone
                            : static_cast<Bridging::Input::ToolIdentityMode>(config->idTagMode()),
        .dot1qStrip = config->removeVlans() == Config::modeUnset
                          ? Bridging::stripNone
                          : static_cast<Bridging::Dot1qStrip>(config->removeVlans()),
        .mplsPop = config->mplsPop(),
        .vnStrip = config->vnStrip(),
        .brStrip = config->brStrip(),
    };
    for (const IntfId port : physicalPorts(intf)) {
      tools[port] = settings;
    }
  }
  std::map<IntfId, TapSettings> taps;
  for (const auto& [intf, config] : in_.hwConfig->tapPort) {
    using Config = Bridging::Input::SwitchIntfConfig;
    const TapSettings settings{
        .truncationSize = config->truncationSize() == Config::truncationUnset ? 0U : config->truncationSize(),
        .identityTag = config->identityTag(),
        .macAddress = config->macAddress(),
        .vxlanStrip = config->vxlanStrip(),
        .headerRemove = config->headerRemove(),
        .greTunnel =
            config->greStrip() ? setOf(config->tapAllowedGreTunnel) : std::set<Bridging::Input::TapTunnelGreInfo>{},
    };
    // A LAG's settings stand for its members' own, but a member terminates its own GRE tunnels beside its LAG's: the
    // termination keeps them apart by tunnel, and installs both from the configuration at a start.
    for (const IntfId port : physicalPorts(intf)) {
      TapSettings& wanted = taps[port];
      std::set<Bridging::Input::TapTunnelGreInfo> greTunnel = std::move(wanted.greTunnel);
      wanted = settings;
      wanted.greTunnel.merge(greTunnel);
    }
  }

  // What goes, from the sources inwards.
  for (auto& [name, group] : groups_) {
    for (const IntfId tap : std::set(group.boundTapPort)) {
      if (!group.tapPort.contains(tap) || !taps.contains(tap)) {
        helper_.removeTapPortAssociation(tap);
        group.boundTapPort.erase(tap);
      }
    }
  }
  for (const IntfId tap : keysOf(tapPort_)) {
    if (!taps.contains(tap)) {
      tellGreTunnels(tap, tapPort_.at(tap).greTunnel, {});
      helper_.tapPortIs(tap, false, false);
      tapPort_.erase(tap);
    }
  }
  for (auto& [name, group] : groups_) {
    const std::set<IntfId> wanted = group.id == TapAggHelper::noGroupId ? std::set<IntfId>{} : members(group);
    for (const IntfId member : std::set(group.toolMember)) {
      if (!wanted.contains(member)) {
        helper_.removeToolPortAssociation(member, group.id);
        group.toolMember.erase(member);
        group.lagMember.erase(member);
      }
    }
  }
  for (const IntfId tool : keysOf(toolPort_)) {
    if (!tools.contains(tool)) {
      helper_.toolPortIs(tool, false, false);
      toolPort_.erase(tool);
    }
  }

  // What comes, from the tool ports outwards.
  for (const auto& [port, settings] : tools) {
    applyToolPort(port, settings);
  }
  for (auto& [name, group] : groups_) {
    if (group.configured) {
      allocate(name, group);
    }
    applyMembers(group);
  }
  for (const auto& [port, settings] : taps) {
    applyTapPort(port, settings);
  }
  for (auto& [name, group] : groups_) {
    if (group.id == TapAggHelper::noGroupId) {
      continue;
    }
    for (const IntfId tap : group.tapPort) {
      if (group.boundTapPort.insert(tap).second) {
        helper_.addTapPortAssociation(tap, group.id);
      }
    }
  }
  if (std::ranges::any_of(groups_, [](const auto& entry) { return !entry.second.configured; })) {
    scheduleGroupCleanup();
  }
}

// A new port is told everything, so that a replay confirms what was published; a known one only what changed.
template <class Settings>
void TapAggSm::tell(IntfId port, bool added, const Settings& applied, const Settings& settings, auto field,
                    auto setter) {
  if (added || applied.*field != settings.*field) {
    (helper_.*setter)(port, settings.*field);
  }
}

void TapAggSm::applyToolPort(IntfId port, const ToolSettings& settings) {
  const auto [position, added] = toolPort_.try_emplace(port);
  ToolSettings& applied = position->second;
  if (added) {
    helper_.toolPortIs(port, true, false);
  }
  tell(port, added, applied, settings, &ToolSettings::truncationSize, &TapAggHelper::toolTruncationSizeIs);
  tell(port, added, applied, settings, &ToolSettings::identityMode, &TapAggHelper::taggingOnEgressIs);
  tell(port, added, applied, settings, &ToolSettings::dot1qStrip, &TapAggHelper::toolDot1qRemoveIs);
  tell(port, added, applied, settings, &ToolSettings::mplsPop, &TapAggHelper::toolMplsPopIs);
  tell(port, added, applied, settings, &ToolSettings::vnStrip, &TapAggHelper::toolVnStripIs);
  tell(port, added, applied, settings, &ToolSettings::brStrip, &TapAggHelper::toolBrStripIs);
  applied = settings;
}

void TapAggSm::applyTapPort(IntfId port, const TapSettings& settings) {
  const auto [position, added] = tapPort_.try_emplace(port);
  TapSettings& applied = position->second;
  if (added) {
    helper_.tapPortIs(port, true, false);
  }
  tell(port, added, applied, settings, &TapSettings::truncationSize, &TapAggHelper::tapTruncationSizeIs);
  tell(port, added, applied, settings, &TapSettings::identityTag, &TapAggHelper::identityTagIs);
  tell(port, added, applied, settings, &TapSettings::macAddress, &TapAggHelper::macAddressIs);
  tell(port, added, applied, settings, &TapSettings::vxlanStrip, &TapAggHelper::vxlanStripIs);
  tell(port, added, applied, settings, &TapSettings::headerRemove, &TapAggHelper::headerRemoveIs);
  tellGreTunnels(port, added ? std::set<Bridging::Input::TapTunnelGreInfo>{} : applied.greTunnel, settings.greTunnel);
  applied = settings;
}

// Each tunnel that a port terminates, or no longer does, is told by itself; a LAG's go to its members one by one.
void TapAggSm::tellGreTunnels(IntfId port, const std::set<Bridging::Input::TapTunnelGreInfo>& applied,
                              const std::set<Bridging::Input::TapTunnelGreInfo>& wanted) {
  for (const Bridging::Input::TapTunnelGreInfo& tunnel : applied) {
    if (!wanted.contains(tunnel)) {
      helper_.greStripIs(port, tunnel.dstIp, tunnel.srcIp, tunnel.protocol, tunnel.featureHeaderLength,
                         tunnel.ethEncapEnabled, false);
    }
  }
  for (const Bridging::Input::TapTunnelGreInfo& tunnel : wanted) {
    if (!applied.contains(tunnel)) {
      helper_.greStripIs(port, tunnel.dstIp, tunnel.srcIp, tunnel.protocol, tunnel.featureHeaderLength,
                         tunnel.ethEncapEnabled, true);
    }
  }
}

void TapAggSm::applyMembers(Group& group) {
  if (group.id == TapAggHelper::noGroupId) {
    return;
  }
  // LAGs first: a port that has left a LAG leaves the LAG's groups before it joins any of them on its own.
  std::vector<IntfId> ordered;
  std::ranges::copy(members(group), std::back_inserter(ordered));
  std::ranges::stable_partition(ordered, &Vorin::PortChannelIntfId::isPortChannelIntfId);
  for (const IntfId member : ordered) {
    const bool lag = Vorin::PortChannelIntfId::isPortChannelIntfId(member);
    const bool configuredPort = toolPort_.contains(member);
    if (!lag && !configuredPort) {
      TRACE(3, "TapAggSm::applyMembers {} is no tool port, not added to group {}", member, group.id);
      continue;
    }
    if (group.toolMember.insert(member).second) {
      helper_.addToolPortAssociation(member, group.id);
      if (lag) {
        group.lagMember[member] = lagPorts(member);
      }
      continue;
    }
    if (!lag) {
      continue;
    }
    // A member joins after it has become a tool port, and leaves before it stops being one.
    std::set<IntfId>& known = group.lagMember[member];
    const std::set<IntfId> current = lagPorts(member);
    for (const IntfId port : std::set(known)) {
      if (!current.contains(port)) {
        known.erase(port);
        helper_.updateToolInterfaceLagMembership(member, port, group.id, false);
      }
    }
    for (const IntfId port : current) {
      if (known.insert(port).second) {
        helper_.updateToolInterfaceLagMembership(member, port, group.id, true);
      }
    }
  }
}

// A group that could not have an id is skipped until a release makes room.
void TapAggSm::allocate(const Pelto::String& name, Group& group) {
  if (group.id != TapAggHelper::noGroupId) {
    return;
  }
  group.id = helper_.allocateAggGroup(name);
  group.content.id = group.id;
  if (group.id == TapAggHelper::noGroupId) {
    TRACE(1, "TapAggSm::allocate no group id for {}, skipping it", name);
  }
}

U32 TapAggSm::createTapAggGroup(const Pelto::String& name) {
  Group& group = groups_[name];
  allocate(name, group);
  return group.id == TapAggHelper::noGroupId ? 0 : group.id;
}

void TapAggSm::updateTapAggGroup(const Pelto::String& name, U32 groupId, const AllocatedGroupInfo& info) {
  const auto position = groups_.find(name);
  if (position == groups_.end() || position->second.id != groupId) {
    TRACE(3, "TapAggSm::updateTapAggGroup group {} is not {}", name, groupId);
    return;
  }
  Group& group = position->second;
  group.content.aggGroup = info.aggGroup;
  group.content.aggIntf = info.aggIntf;
  const std::set<IntfId> wanted = members(group);
  for (const IntfId member : std::set(group.toolMember)) {
    if (!wanted.contains(member)) {
      helper_.removeToolPortAssociation(member, group.id);
      group.toolMember.erase(member);
      group.lagMember.erase(member);
    }
  }
  applyMembers(group);
}

void TapAggSm::scheduleGroupCleanup() { groupCleanupTask_.scheduleTask(); }

bool TapAggSm::groupInUse(U32 groupId) const {
  return std::ranges::any_of(
      groups_, [groupId](const auto& entry) { return entry.second.configured && entry.second.id == groupId; });
}

bool TapAggSm::readyForHwCleanup() const { return groups_.empty() && tapPort_.empty() && toolPort_.empty(); }

void TapAggSm::doMaybeScheduleHwCleanup() {
  if (readyForHwCleanup()) {
    helper_.hwCleanup();
  }
}

void TapAggSm::cleanUpGroups() {
  TRACE(7, "TapAggSm::cleanUpGroups");
  bool released = false;
  for (const Pelto::String& name : keysOf(groups_)) {
    Group& group = groups_.at(name);
    if (group.configured || (group.id != TapAggHelper::noGroupId && groupInUse(group.id))) {
      continue;
    }
    if (group.id != TapAggHelper::noGroupId) {
      helper_.deallocateAggGroup(group.id);
      released = true;
    }
    groups_.erase(name);
  }
  if (released) {
    handleGroupsReleased();
  }
  if (released && std::ranges::any_of(groups_, [](const auto& entry) {
        return entry.second.configured && entry.second.id == TapAggHelper::noGroupId;
      })) {
    scheduleReconcile();
  }
  doMaybeScheduleHwCleanup();
}

void TapAggSm::sweep() {
  TRACE(0, "TapAggSm::sweep");
  reconcile();
  helper_.configReplaySweep();
  verify();
}

// What the replay restored must match what the configuration says.
void TapAggSm::verify() {
  helper_.verifyHwState(true);
  for (const auto& [port, settings] : toolPort_) {
    helper_.verifyToolPort(port, true);
    helper_.verifyToolTruncationSize(port, settings.truncationSize);
    helper_.verifyTaggingOnEgress(port, settings.identityMode);
    helper_.verifyToolDot1qRemove(port, settings.dot1qStrip);
    helper_.verifyToolMplsPop(port, settings.mplsPop);
    helper_.verifyToolVnStrip(port, settings.vnStrip);
    helper_.verifyToolBrStrip(port, settings.brStrip);
  }
  for (const auto& [port, settings] : tapPort_) {
    helper_.verifyTapTruncationSize(port, settings.truncationSize);
    helper_.verifyIdentityTag(port, settings.identityTag);
    helper_.verifyMacAddress(port, settings.macAddress);
    helper_.verifyVxlanStrip(port, settings.vxlanStrip);
    helper_.verifyHeaderRemove(port, settings.headerRemove);
  }
  for (const auto& [name, group] : groups_) {
    if (group.id == TapAggHelper::noGroupId) {
      continue;
    }
    helper_.verifyAggGroup(group.id);
    for (const IntfId member : group.toolMember) {
      helper_.verifyToolPortAssociation(member, group.id);
    }
    for (const IntfId tap : group.boundTapPort) {
      helper_.verifyTapPort(tap, group.id, true);
      helper_.verifyTapPortAssociation(tap, group.id);
    }
  }
}

}  // namespace Nox
