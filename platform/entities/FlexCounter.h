#pragma once

#include "platform/framework/Entity.h"

namespace Nox::FlexCounter {

struct FeatureConfigDir : Qel::Entity {
  QEL_ENTITY(FeatureConfigDir);
};

}  // namespace Nox::FlexCounter
