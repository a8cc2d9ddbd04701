#pragma once

#include "platform/framework/Entity.h"

namespace PolicyMap {

struct IntfConfig : Qel::Entity {
  QEL_ENTITY(IntfConfig);
};

}  // namespace PolicyMap
