#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve {

struct EedbConfig : Qel::Entity {
  QEL_ENTITY(EedbConfig);
};

struct EedbStatus : Qel::Entity {
  QEL_ENTITY(EedbStatus);
};

}  // namespace Hardware::Duve
