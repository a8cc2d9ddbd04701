#pragma once

#include "platform/framework/Entity.h"

namespace PostcardTelemetry {

struct HwCapability : Qel::Entity {
  QEL_ENTITY(HwCapability);
};

struct PolicyConfig : Qel::Entity {
  QEL_ENTITY(PolicyConfig);
};

}  // namespace PostcardTelemetry
