#pragma once

#include "platform/framework/Entity.h"

namespace Nox::FlexCounter {

/// The flex-counter features that a client asks for, by feature id: 1 requests one, 0 withdraws it.
struct FeatureConfigDir : Qel::Entity {
  QEL_ENTITY(FeatureConfigDir);
  QEL_MAP(U16, U8, feature);
};

}  // namespace Nox::FlexCounter

namespace FlexCounters {

/// What the flex-counter service made of one feature, named after the feature.
struct FeatureStatus : Qel::Entity {
  QEL_ENTITY(FeatureStatus);
  /// The feature's counters are in place.
  QEL_ATTR(bool, state);
};

}  // namespace FlexCounters
