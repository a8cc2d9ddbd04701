#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Vxlan {

/// A VXLAN tunnel interface as the tunnel agent runs it.
struct VtiStatus : Qel::Entity {
  QEL_ENTITY(VtiStatus);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_ATTR(U16, udpDstPort);
};

struct VtiStatusDir : Qel::Entity {
  QEL_ENTITY(VtiStatusDir);
  QEL_ENTITIES(Vorin::IntfId, VtiStatus, vtiStatus);
};

}  // namespace Vxlan
