#pragma once

#include "platform/framework/Entity.h"

namespace Nox::FlexCounter {

/// The flex-counter features that a client asks for, by feature id: 1 requests one, 0 withdraws it.
struct FeatureConfigDir : Qel::Entity {
  QEL_ENTITY(FeatureConfigDir);
  QEL_MAP(U16, U8, feature);
};

}  // namespace Nox::FlexCounter
