#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::DuveTunnel {

struct InLifFeatureRequestDir : Qel::Entity {
  QEL_ENTITY(InLifFeatureRequestDir);
};

struct InLifFeatureStatus : Qel::Entity {
  QEL_ENTITY(InLifFeatureStatus);
};

}  // namespace Hardware::DuveTunnel
