/*
 * Builds component keys for ports, tunnels, tap members and policy classes. The interface sources
 * go through the templated `destinationsOf`, while `classKey` picks the configuration of the
 * policy type and looks up its steering by composed group names. Each path ends in `unlessIdle`,
 * which decides whether there is a key at all.
 */
#include "platform/nox/TapPortSmHelper.h"

namespace Nox::NoxTapAgg {
namespace {

// Takes any config with `tapGroup()` and `tapRawIntf`. Group and raw port names end up together:
// group g1 and port p1 give g1 and p1.
template <class Config>
DestinationNames destinationsOf(const Config& config) {
  DestinationNames names = config.tapGroup();
  for (const Vorin::IntfId port : config.tapRawIntf) {
    names.insert(port.stringValue());
  }
  return names;
}

// A null `groupConfig`, or a group without an entry in it, gives empty destinations rather than an
// error.
DestinationNames destinationsOf(const TapPortSmHelper::Policies& policies, const Pelto::String& groupName) {
  const auto steering = policies.groupConfig ? policies.groupConfig->tapAggInternalGroupMap(groupName) : nullptr;
  return steering ? destinationsOf(*steering) : DestinationNames{};
}

// Only destinations and action sets count: a port with an identity tag but no group or raw
// interface still gets no key.
std::optional<ComponentKey> unlessIdle(ComponentKey key) {
  return key.destination.empty() && key.actionSetProperties.empty() ? std::nullopt : std::optional(std::move(key));
}

}  // namespace

const TapPortSmHelper::Policies& TapPortSmHelper::policies(TapAgg::PolicyFeatureType featureType) const {
  return featureType == TapAgg::PolicyFeatureType::trafficPolicy ? trafficPolicies_ : policyMaps_;
}

std::optional<ComponentKey> TapPortSmHelper::tapPortKey(const Bridging::Input::SwitchIntfConfig& config) {
  return unlessIdle(
      {.destination = destinationsOf(config), .identityTag = config.identityTag(), .macAddress = config.macAddress()});
}

std::optional<ComponentKey> TapPortSmHelper::tunnelKey(const Interface::TunnelIntfConfig& config) {
  return unlessIdle({.destination = destinationsOf(config)});
}

std::optional<ComponentKey> TapPortSmHelper::tapMemberKey(const Interface::TapDestination& destination) {
  return unlessIdle({.destination = destinationsOf(destination)});
}

std::optional<ComponentKey> TapPortSmHelper::classKey(TapAgg::PolicyFeatureType featureType,
                                                      const Pelto::String& policy,
                                                      const Pelto::String& className) const {
  const Policies& config = policies(featureType);
  const auto actions = config.typeConfig->classAction(policy, className);
  if (!actions) {
    return std::nullopt;
  }
  ComponentKey key{.destination = destinationsOf(config, TapAgg::pmapGroupName(featureType, policy, className)),
                   .identityTag = actions->identityTag(),
                   .macAddress = actions->macAddress(),
                   .dot1qStrip = actions->dot1qStrip()};
  if (const auto actionSets = actions->action<PolicyMap::ActionSet>()) {
    for (const auto& [setName, set] : actionSets->namedActionSet) {
      const Pelto::String groupName = TapAgg::actionSetGroupName(featureType, policy, className, setName);
      // The entry is made even when the set steers nowhere, so one named action set is enough for
      // the class to keep its key.
      key.actionSetProperties[groupName] = {.destination = destinationsOf(config, groupName),
                                            .identityTag = actions->identityTag(set.get()),
                                            .macAddress = actions->macAddress(set.get()),
                                            .removeVlans = actions->dot1qStrip(set.get())};
    }
  }
  return unlessIdle(std::move(key));
}

}  // namespace Nox::NoxTapAgg
