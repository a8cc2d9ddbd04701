#pragma once

#include "platform/framework/Entity.h"

namespace HwFlowTracking {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

}  // namespace HwFlowTracking
