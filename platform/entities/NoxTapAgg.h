#pragma once

#include "platform/framework/Entity.h"

namespace Nox::NoxTapAgg {

struct ComponentStatus : Qel::Entity {
  QEL_ENTITY(ComponentStatus);
};

}  // namespace Nox::NoxTapAgg
