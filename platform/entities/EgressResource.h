#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve {

namespace L3EgressResource {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace L3EgressResource

struct EedbConfig : L3EgressResource::Config {
  QEL_ENTITY(EedbConfig, L3EgressResource::Config);
};

struct EedbStatus : L3EgressResource::Status {
  QEL_ENTITY(EedbStatus, L3EgressResource::Status);
};

}  // namespace Hardware::Duve
