#pragma once

#include "platform/framework/Entity.h"

namespace Vxlan {

struct VtiStatusDir : Qel::Entity {
  QEL_ENTITY(VtiStatusDir);
};

}  // namespace Vxlan
