#pragma once

#include "platform/framework/Entity.h"

namespace Lag::Input {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

}  // namespace Lag::Input
