#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve::VirtualRegister {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

}  // namespace Hardware::Duve::VirtualRegister
