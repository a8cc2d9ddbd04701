#pragma once

#include "platform/framework/Entity.h"

namespace TrafficPolicy {

struct TrafficPolicyConfig : Qel::Entity {
  QEL_ENTITY(TrafficPolicyConfig);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace TrafficPolicy
