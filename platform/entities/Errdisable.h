#pragma once

#include "platform/framework/Entity.h"

namespace Errdisable {

struct CauseStatus : Qel::Entity {
  QEL_ENTITY(CauseStatus);
};

}  // namespace Errdisable
