#pragma once

#include "platform/entities/PolicyMap.h"

namespace TrafficPolicy {

struct TrafficPolicyConfig : PolicyMap::Config {
  QEL_ENTITY(TrafficPolicyConfig, PolicyMap::Config);
  /// What the classes of the policies match. Its readers look it up once, so it is never replaced.
  QEL_ATTR(Pelto::Ptr<PolicyMap::ClassMapTypeConfig>, cmapType, std::make_shared<PolicyMap::ClassMapTypeConfig>());
};

/// How the hardware took a policy.
struct PolicyStatus : Qel::Entity {
  QEL_ENTITY(PolicyStatus);
  /// 0 success, 1 failure.
  QEL_ATTR(U8, statusType);
  QEL_ATTR(Pelto::String, status);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Pelto::String, PolicyStatus, policy);
};

}  // namespace TrafficPolicy
