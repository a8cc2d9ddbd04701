#pragma once

#include "platform/framework/Entity.h"

namespace Ip {

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Ip

namespace Ip6 {

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Ip6
