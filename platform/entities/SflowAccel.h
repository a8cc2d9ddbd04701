#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::SflowAccel {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
};

struct Mapping : Qel::Entity {
  QEL_ENTITY(Mapping);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Runnability : Qel::Entity {
  QEL_ENTITY(Runnability);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ATTR(bool, running);
};

struct Capabilities : Qel::Entity {
  QEL_ENTITY(Capabilities);
};

}  // namespace Hardware::SflowAccel
