#pragma once

#include "platform/framework/Entity.h"

namespace DuveTm {

struct TmMapping : Qel::Entity {
  QEL_ENTITY(TmMapping);
};

}  // namespace DuveTm
