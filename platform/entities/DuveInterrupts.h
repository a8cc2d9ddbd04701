#pragma once

#include "platform/framework/Entity.h"

namespace Duve::Interrupts {

struct DuveInterruptStatus : Qel::Entity {
  QEL_ENTITY(DuveInterruptStatus);
};

}  // namespace Duve::Interrupts
