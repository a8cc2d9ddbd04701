#pragma once

#include "platform/framework/Entity.h"

namespace Timestamping {

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// Some interface stamps the packets that it sends.
  QEL_ATTR(bool, timestampingEnabled);
};

}  // namespace Timestamping
