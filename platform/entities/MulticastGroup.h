#pragma once

#include "platform/framework/Entity.h"

namespace Multicast::Group {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Multicast::Group
