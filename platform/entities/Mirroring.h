#pragma once

#include "platform/framework/Entity.h"

namespace Mirroring {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
};

struct HwCapability : Qel::Entity {
  QEL_ENTITY(HwCapability);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Mirroring
