#pragma once

#include "platform/entities/Interface.h"
#include "platform/entities/NoxTapAgg.h"
#include "platform/entities/TapAgg.h"

namespace Nox::NoxTapAgg {

/// Reads the component key of a source out of the configuration. A source that sends nowhere has no key: a destination
/// record of its own would hide its nexthop-group destination.
class TapPortSmHelper : public Pelto::Node {
 public:
  /// The configuration of one kind of policy. Without `groupConfig` its classes steer nowhere.
  struct Policies {
    Pelto::Ptr<const TapAgg::PmapGroupConfig> groupConfig;
    Pelto::Ptr<const PolicyMap::PolicyMapTypeConfig> typeConfig;

    QEL_FIELDS(groupConfig, typeConfig);
  };

  TapPortSmHelper(Policies policyMaps, Policies trafficPolicies)
      : policyMaps_(std::move(policyMaps)), trafficPolicies_(std::move(trafficPolicies)) {}

  const Policies& policies(TapAgg::PolicyFeatureType featureType) const;

  static std::optional<ComponentKey> tapPortKey(const Bridging::Input::SwitchIntfConfig& config);
  /// The key of a TAP tunnel's default destination, and of one of its tap members; none while it names nothing.
  static std::optional<ComponentKey> tunnelKey(const Interface::TunnelIntfConfig& config);
  static std::optional<ComponentKey> tapMemberKey(const Interface::TapDestination& destination);
  std::optional<ComponentKey> classKey(TapAgg::PolicyFeatureType featureType, const Pelto::String& policy,
                                       const Pelto::String& className) const;

 private:
  const Policies policyMaps_;
  const Policies trafficPolicies_;
};

}  // namespace Nox::NoxTapAgg
