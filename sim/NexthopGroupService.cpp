/*
 * Publishes the hardware side of nexthop groups that are both requested in the configuration and
 * defined by the scenario. A change on either side queues the name, and serve() then looks at both
 * and publishes or withdraws. Groups refused an index are kept in no list: they are found again as
 * requests without a published index.
 */
#include "sim/NexthopGroupService.h"

#include "platform/framework/ReactorPerEntry.h"
#include "platform/framework/Reflection.h"
#include "sim/Switch.h"

namespace Sim {

namespace {

constexpr const char* statePath = "sim/nexthopGroup";

}  // namespace

QEL_DEFINE(NexthopGroupDefinition);
QEL_DEFINE(NexthopGroupState);

NexthopGroupService::NexthopGroupService(Switch& sw)
    : Service("NexthopGroupService", sw.entity<NexthopGroupState>(statePath)),
      state_(sw.entity<NexthopGroupState>(statePath)),
      config_(sw.entity<Nox::NexthopGroupConfig>("hardware/nox/nexthopGroup/config/tapagg")),
      status_(sw.entity<Nox::NexthopGroupStatus>("hardware/nox/nexthopGroup/status/tapagg")) {
  watch(config_->nexthopGroupRequest, &NexthopGroupService::handleChange);
  watchEntries(
      state_->group, [this](const Pelto::String& name) { handleChange(name); }, &NexthopGroupDefinition::nhgType,
      &NexthopGroupDefinition::via);
  // This also serves groups that already have an index; for them an unchanged definition leaves
  // the version as it is.
  const auto retry = [this] { later([this] { serveAll(); }); };
  watch(state_->fail, retry);
  watch(state_->capacity, retry);
}

void NexthopGroupService::handleChange(const Pelto::String& name) {
  if (queued_.insert(name).second) {
    later([this, name] {
      // Must come before serve(), which through withdraw() may queue this same name again.
      queued_.erase(name);
      serve(name);
    });
  }
}

void NexthopGroupService::serveAll() {
  for (const Pelto::String& name : config_->nexthopGroupRequest.keys()) {
    serve(name);
  }
}

void NexthopGroupService::serve(const Pelto::String& name) {
  const auto definition = state_->group(name);
  if (!config_->nexthopGroupRequest.has(name) || !definition) {
    return withdraw(name);
  }
  std::optional<U32> index;
  const bool fresh = !status_->nexthopIndex.has(name);
  if (fresh) {
    // Failing and lack of room hold back new groups only; one that has an index is still updated.
    index = failing() || !hasRoom(indexes_.allocatedCount()) ? std::nullopt : indexes_.alloc();
    // Returning here, before the first write, leaves nothing published for a refused group.
    if (!index) {
      return;
    }
  }
  status_->allNexthopGroupTypeIs(name, definition->nhgType());

  // The vias first, and the version last, as a change of its own.
  const auto adjacency = status_->nexthopGroupHwAdjIs(name);
  const std::vector<Nox::NexthopGroupHwVia>& vias = definition->via();
  bool changed = adjacency->via.size() != vias.size();
  for (U32 position = 0; position < vias.size(); ++position) {
    // The comparison has to precede the write below. Going from vias [a, b] to [a], the sizes
    // differ, position 0 is rewritten, position 1 is deleted and the version rises once. A new
    // group without vias keeps its version.
    changed = changed || adjacency->via.get(position) != vias[position];
    adjacency->viaIs(position, vias[position]);
  }
  for (const U32 position : adjacency->via.keys()) {
    if (position >= vias.size()) {
      adjacency->viaDel(position);
    }
  }
  if (changed) {
    adjacency->versionIs(adjacency->version() + 1);
  }
  // Published last, so that whoever reacts to a new index finds the type and the vias in place.
  if (fresh) {
    status_->nexthopIndexIs(name, *index);
  }
}

void NexthopGroupService::withdraw(const Pelto::String& name) {
  if (const auto index = status_->nexthopIndex.get(name)) {
    status_->nexthopIndexDel(name);
    indexes_.free(*index);
    // The index that this one had may let a group in that waits for room.
    for (const Pelto::String& waiting : config_->nexthopGroupRequest.keys()) {
      // A group that lost its definition but not its request is queued here as well. Its next turn
      // finds no index to free, so the cycle ends there.
      if (!status_->nexthopIndex.has(waiting)) {
        handleChange(waiting);
      }
    }
  }
  status_->nexthopGroupHwAdjDel(name);
  status_->allNexthopGroupTypeDel(name);
}

}  // namespace Sim
