#pragma once

#include "platform/framework/Entity.h"

namespace TimestampKeyframe {

struct CliConfig : Qel::Entity {
  QEL_ENTITY(CliConfig);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace TimestampKeyframe
