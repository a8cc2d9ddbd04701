#pragma once

#include "platform/framework/Entity.h"

namespace Nox {

struct NexthopGroupConfig : Qel::Entity {
  QEL_ENTITY(NexthopGroupConfig);
};

struct NexthopGroupStatus : Qel::Entity {
  QEL_ENTITY(NexthopGroupStatus);
};

}  // namespace Nox
