#pragma once

#include "platform/framework/Entity.h"

namespace Nox {

struct MirroringGreTunnelStatus : Qel::Entity {
  QEL_ENTITY(MirroringGreTunnelStatus);
};

}  // namespace Nox
