#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve {

struct SflowIntfStatus : Qel::Entity {
  QEL_ENTITY(SflowIntfStatus);
};

struct SflowAccelPPConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelPPConfig);
};

struct SflowAccelPPMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelPPMapping);
  /// The egress OAM counter of each sampled interface.
  QEL_MAP(Vorin::IntfId, U32, intfToCounterIdx);
};

struct SflowSubIntfStatCodeMap : Qel::Entity {
  QEL_ENTITY(SflowSubIntfStatCodeMap);
};

struct SubIntfOutLifStatus : Qel::Entity {
  QEL_ENTITY(SubIntfOutLifStatus);
  QEL_MAP(Vorin::IntfId, U32, globalOutLifIndex);
};

}  // namespace Hardware::Duve
