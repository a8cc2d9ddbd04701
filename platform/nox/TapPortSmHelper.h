#pragma once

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
  std::optional<ComponentKey> classKey(TapAgg::PolicyFeatureType featureType, const Pelto::String& policy,
                                       const Pelto::String& className) const;

 private:
  const Policies policyMaps_;
  const Policies trafficPolicies_;
};

}  // namespace Nox::NoxTapAgg
