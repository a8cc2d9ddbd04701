#pragma once

#include "platform/framework/Entity.h"

namespace Timestamping {

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Timestamping
