#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve {

struct SflowIntfStatus : Qel::Entity {
  QEL_ENTITY(SflowIntfStatus);
};

struct SflowAccelPPConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelPPConfig);
};

struct SflowAccelPPMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelPPMapping);
};

struct SflowSubIntfStatCodeMap : Qel::Entity {
  QEL_ENTITY(SflowSubIntfStatCodeMap);
};

struct SubIntfOutLifStatus : Qel::Entity {
  QEL_ENTITY(SubIntfOutLifStatus);
};

}  // namespace Hardware::Duve
