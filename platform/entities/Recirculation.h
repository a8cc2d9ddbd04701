#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve::Recirculation {

struct ClientRequestDir : Qel::Entity {
  QEL_ENTITY(ClientRequestDir);
};

struct ClientGrantDir : Qel::Entity {
  QEL_ENTITY(ClientGrantDir);
};

}  // namespace Hardware::Duve::Recirculation
