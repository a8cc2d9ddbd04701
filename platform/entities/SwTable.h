#pragma once

#include "platform/framework/Entity.h"

namespace Hardware {

struct SwTable : Qel::Entity {
  QEL_ENTITY(SwTable);
};

}  // namespace Hardware
