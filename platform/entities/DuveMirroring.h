#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve {

struct MirrorAclConfig : Qel::Entity {
  QEL_ENTITY(MirrorAclConfig);
};

struct MirrorEgressAclStatus : Qel::Entity {
  QEL_ENTITY(MirrorEgressAclStatus);
};

}  // namespace Hardware::Duve
