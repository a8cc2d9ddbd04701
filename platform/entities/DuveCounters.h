#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve {

struct CounterEngineStatus : Qel::Entity {
  QEL_ENTITY(CounterEngineStatus);
};

struct CounterEnginePollStatus : Qel::Entity {
  QEL_ENTITY(CounterEnginePollStatus);
};

}  // namespace Hardware::Duve
