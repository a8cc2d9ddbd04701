#pragma once

#include "platform/framework/Entity.h"

namespace Mirroring {

struct Session : Qel::Entity {
  QEL_ENTITY(Session);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(Pelto::String, Session, session);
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
