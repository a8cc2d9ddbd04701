#pragma once

#include "platform/framework/Entity.h"

namespace FlowTracking {

struct MirrorOnDropConfig : Qel::Entity {
  QEL_ENTITY(MirrorOnDropConfig);
};

}  // namespace FlowTracking
