#pragma once

#include "platform/entities/PolicyMap.h"

namespace TrafficPolicy {

struct TrafficPolicyConfig : PolicyMap::Config {
  QEL_ENTITY(TrafficPolicyConfig, PolicyMap::Config);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace TrafficPolicy
