/*
 * Feeds tap ports, TAP tunnels and policy classes through one funnel, `sourceIs`, which creates
 * components and action sets for a source's key and drops those that nothing uses any more. The
 * constructor first reserves the recorded ids, then replays the configuration, then frees the ids
 * that nothing claimed. Owners that find the pool empty wait in two sets, which a task serves once
 * an id is released.
 */
#include "platform/nox/ComponentSm.h"

#include "platform/entities/MivoStatus.h"
#include "platform/framework/Trace.h"
#include "platform/nox/PolicyClassSm.h"

QEL_TRACE_FACILITY("NoxTapAggComponentSm");

namespace Nox::NoxTapAgg {

ComponentSm::ComponentSm(Inputs inputs) : in_(std::move(inputs)) {
  // Must come before the first source is handled: a new key could otherwise take an id that is
  // recorded for a key not yet replayed.
  reserveRecordedIds();

  using Config = Bridging::Input::SwitchIntfConfig;
  watchEntries(in_.hwConfig->tapPort, &ComponentSm::handleTapPort, &Config::tapGroup, &Config::tapRawIntf,
               &Config::identityTag, &Config::macAddress);
  for (const auto& [port, config] : in_.hwConfig->tapPort) {
    handleTapPort(port);
  }
  if (in_.mivoStatus) {
    using Interface::TapDestination;
    const auto watchTunnel = [this](Vorin::IntfId tunnel, const Pelto::Ptr<const Interface::TunnelIntfConfig>& config) {
      auto reactor = std::make_shared<Qel::Reactor>();
      const auto changed = reactor->callback([this, tunnel] { handleTapTunnel(tunnel); });
      reactor->watch(config->tapGroup, changed);
      reactor->watch(config->tapRawIntf, changed);
      reactor->watchEntries(config->tapMemberIntf, changed, &TapDestination::tapGroup, &TapDestination::tapRawIntf);
      return reactor;
    };
    tapTunnel_.track(in_.mivoStatus->tapTunnel,
                     {.create = watchTunnel,
                      .started = [this](Vorin::IntfId tunnel, Qel::Reactor&) { handleTapTunnel(tunnel); },
                      .retire = [this](Vorin::IntfId tunnel, Qel::Reactor&) { handleTapTunnel(tunnel); }});
  }
  // Both policy trackers report into `sourceIs`, so a class follows the same path as a port.
  const PolicyClassSm::Report report = std::bind_front(&ComponentSm::sourceIs, this);
  policyMaps_.is(TapAgg::PolicyFeatureType::policyMap, in_.helper, in_.tapAggIntfConfig, report);
  trafficPolicies_.is(TapAgg::PolicyFeatureType::trafficPolicy, in_.helper, in_.tapAggIvrelIntfConfig, report);

  // Right only after every source above has reported: until then, an id whose owner is still to
  // come looks unclaimed.
  releaseUnclaimedIds();
  watch(status_.componentGroupId, &ComponentSm::restoreComponentRecord);
  watch(status_.actionSetGroupId, &ComponentSm::restoreActionSetRecord);
}

ComponentSm::~ComponentSm() = default;

// In ascending order, so that the search for new ids goes on behind the highest.
void ComponentSm::reserveRecordedIds() {
  // With 7, 3 and 5 recorded, 7 is marked last and the search starts at 8; marked in that order,
  // it would start at 6. An id found twice is marked once.
  std::set<U16> ids;
  for (const auto& [key, id] : status_.componentGroupId) {
    ids.insert(id);
  }
  for (const auto& [actionSet, id] : status_.actionSetGroupId) {
    ids.insert(id);
  }
  for (const U16 id : ids) {
    in_.allocator->freeGroupBitmapDel(id);
  }
}

void ComponentSm::releaseUnclaimedIds() {
  for (const ComponentKey& key : status_.componentGroupId.keys()) {
    if (!fwdInfo_.componentHas(key)) {
      releaseId(status_.componentGroupId, key, status_.componentGroupId(key));
    }
  }
  for (const Pelto::String& actionSet : status_.actionSetGroupId.keys()) {
    if (!fwdInfo_.actionSetGroupIdHas(actionSet)) {
      releaseId(status_.actionSetGroupId, actionSet, status_.actionSetGroupId(actionSet));
    }
  }
}

// A port whose configuration is gone yields no key, which removes its source.
void ComponentSm::handleTapPort(Vorin::IntfId port) {
  const auto config = in_.hwConfig->tapPort(port);
  sourceIs(port.stringValue(), config ? TapPortSmHelper::tapPortKey(*config) : std::nullopt);
}

// A tunnel's own source stands for its default destination, and one more for each tap member.
void ComponentSm::handleTapTunnel(Vorin::IntfId tunnel) {
  const auto config = in_.mivoStatus->tapTunnel(tunnel);
  std::map<Pelto::String, std::optional<ComponentKey>> keys;
  // Every source known so far starts without a key, and the current configuration then overwrites
  // those that remain. If Ethernet2 leaves Tunnel1, "Tunnel1%Ethernet2" keeps its empty key and is
  // removed below; if the tunnel itself is gone, all of them are.
  for (const Pelto::String& source : tunnelSources_[tunnel]) {
    keys[source] = std::nullopt;
  }
  if (config) {
    keys[tunnel.stringValue()] = TapPortSmHelper::tunnelKey(*config);
    for (const auto& [member, destination] : config->tapMemberIntf) {
      keys[Qel::format("{}%{}", tunnel.stringValue(), member.stringValue())] =
          TapPortSmHelper::tapMemberKey(*destination);
    }
  }
  std::set<Pelto::String>& recorded = tunnelSources_[tunnel];
  for (const auto& [source, key] : keys) {
    sourceIs(source, key);
    if (key) {
      recorded.insert(source);
    } else {
      recorded.erase(source);
    }
  }
  if (recorded.empty()) {
    tunnelSources_.erase(tunnel);
  }
}

// The readers react to every write here, and count on this order.
void ComponentSm::sourceIs(const Pelto::String& source, const std::optional<ComponentKey>& key) {
  // The new key is served before the old one is released, so a source that moves never gets the id
  // it is giving up. With an empty pool the new component waits, and the release of the old id
  // schedules the task that serves it.
  const std::optional<ComponentKey> oldKey = fwdInfo_.componentSourceKeyMap.get(source);
  if (key == oldKey) {
    return;
  }
  TRACE(5, "source {}: {} -> {}", source, oldKey, key);
  if (oldKey) {
    fwdInfo_.component(*oldKey)->sourceDel(source);
  }
  if (key) {
    componentIs(*key)->sourceIs(source);
    fwdInfo_.componentSourceKeyMapIs(source, *key);
    for (const auto& [actionSet, properties] : key->actionSetProperties) {
      actionSetIs(actionSet);
    }
  } else {
    fwdInfo_.componentSourceKeyMapDel(source);
  }
  if (!oldKey) {
    return;
  }
  // An action set is named after its class, so no other source has it.
  for (const auto& [actionSet, properties] : oldKey->actionSetProperties) {
    // An action set that is in both keys keeps its id: `actionSetIs` has just found it recorded.
    if (!key || !key->actionSetProperties.contains(actionSet)) {
      actionSetDel(actionSet);
    }
  }
  // Other sources with the same key keep the component alive.
  if (fwdInfo_.component(*oldKey)->source.empty()) {
    componentDel(*oldKey);
  }
}

// The component gets its key, id and destinations before it is published, so a reader never meets
// a half-filled one. It is published even without an id.
Pelto::Ptr<Component> ComponentSm::componentIs(const ComponentKey& key) {
  if (auto existing = fwdInfo_.component(key)) {
    return existing;
  }
  const auto component = std::make_shared<Component>();
  component->keyIs(key);
  component->groupIdIs(claimId(status_.componentGroupId, key));
  if (component->groupId() == noGroupId) {
    waitingComponents_.insert(key);
  }
  for (const Pelto::String& name : key.allDestinations()) {
    fwdInfo_.componentDestinationKeyMapIs(name)->componentKeyIs(key);
  }
  fwdInfo_.componentIs(key, component);
  return component;
}

void ComponentSm::componentDel(const ComponentKey& key) {
  // Read first, as the component is gone after the next line. One that was still waiting has
  // `noGroupId`, which the allocator ignores.
  const U16 id = fwdInfo_.component(key)->groupId();
  fwdInfo_.componentDel(key);
  for (const Pelto::String& name : key.allDestinations()) {
    const auto users = fwdInfo_.componentDestinationKeyMap(name);
    users->componentKeyDel(key);
    if (users->componentKey.empty()) {
      fwdInfo_.componentDestinationKeyMapDel(name);
    }
  }
  // `serveWaiting` looks up each waiting key's component and uses it unchecked, so none may wait
  // without one.
  waitingComponents_.erase(key);
  releaseId(status_.componentGroupId, key, id);
}

// Can be repeated for the same name: a recorded id is simply found again. Unlike a component, an
// action set without an id is not published.
void ComponentSm::actionSetIs(const Pelto::String& actionSet) {
  if (const U16 id = claimId(status_.actionSetGroupId, actionSet); id != noGroupId) {
    waitingActionSets_.erase(actionSet);
    fwdInfo_.actionSetGroupIdIs(actionSet, id);
  } else {
    waitingActionSets_.insert(actionSet);
  }
}

void ComponentSm::actionSetDel(const Pelto::String& actionSet) {
  const U16 id = fwdInfo_.actionSetGroupId(actionSet);
  fwdInfo_.actionSetGroupIdDel(actionSet);
  waitingActionSets_.erase(actionSet);
  releaseId(status_.actionSetGroupId, actionSet, id);
}

/// The id recorded under `key`, else a free one, which it records; `noGroupId` if there is none.
template <class Key>
U16 ComponentSm::claimId(Qel::Map<Key, U16>& record, const Key& key) {
  // A recorded id is already marked as taken, by `reserveRecordedIds` or by an earlier claim.
  if (const U16 recorded = record(key); recorded != noGroupId) {
    return recorded;
  }
  const U16 id = in_.allocator->findFreeGroupId();
  if (id == noGroupId) {
    TRACE(1, "no group id is free for {}", key);
    return noGroupId;
  }
  in_.allocator->freeGroupBitmapIs(id, false);
  record.is(key, id);
  return id;
}

// The owner must have left the forwarding information before this: the watch on the record would
// otherwise find the id in use and write it back.
template <class Key>
void ComponentSm::releaseId(Qel::Map<Key, U16>& record, const Key& key, U16 id) {
  record.del(key);
  in_.allocator->freeGroupBitmapIs(id, true);
  if (!waitingComponents_.empty() || !waitingActionSets_.empty()) {
    waitingTask_.scheduleTask();
  }
}

void ComponentSm::serveWaiting() {
  const auto idFree = [this] { return in_.allocator->findFreeGroupId() != noGroupId; };
  // Components go before action sets. Checking for a free id first means that the claim succeeds
  // and each pass shortens the set.
  while (!waitingComponents_.empty() && idFree()) {
    const ComponentKey key = waitingComponents_.extract(waitingComponents_.begin()).value();
    const auto component = fwdInfo_.component(key);
    component->groupIdIs(claimId(status_.componentGroupId, key));
    // The readers act on the version, not on the id.
    component->versionIs(component->version() + 1);
  }
  while (!waitingActionSets_.empty() && idFree()) {
    // Passes a copy, because `actionSetIs` erases the very element that the name comes from.
    actionSetIs(Pelto::String(*waitingActionSets_.begin()));
  }
}

// An idle agent clears the component status. The ids that are still in use must outlast that.
void ComponentSm::restoreComponentRecord(const ComponentKey& key) {
  if (const auto component = fwdInfo_.component(key); component && component->groupId() != noGroupId) {
    status_.componentGroupIdIs(key, component->groupId());
  }
}

void ComponentSm::restoreActionSetRecord(const Pelto::String& actionSet) {
  // A waiting or removed action set has no entry here, so nothing is recorded for it.
  if (const auto id = fwdInfo_.actionSetGroupId.get(actionSet)) {
    status_.actionSetGroupIdIs(actionSet, *id);
  }
}

}  // namespace Nox::NoxTapAgg
