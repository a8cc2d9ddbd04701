#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/L2L3.h"

namespace Hardware::Duve {

struct SflowIntfStatus : Qel::Entity {
  QEL_ENTITY(SflowIntfStatus);
};

struct SflowAccelPPConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelPPConfig);
};

struct SflowAccelPPMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelPPMapping);
  /// The VRF whose source address is the sFlow agent address; empty when none is. It outlives the agent.
  QEL_ATTR(L3::VrfName, collectorVrf);
};

struct SflowSubIntfStatCodeMap : Qel::Entity {
  QEL_ENTITY(SflowSubIntfStatCodeMap);
};

struct SubIntfOutLifStatus : Qel::Entity {
  QEL_ENTITY(SubIntfOutLifStatus);
};

}  // namespace Hardware::Duve
