/*
 * Defines the two ends of flex-counter requests, which live in separate namespaces.
 */
#include "platform/entities/FlexCounter.h"

#include "platform/framework/Reflection.h"

namespace Nox::FlexCounter {

QEL_DEFINE(FeatureConfigDir);

}  // namespace Nox::FlexCounter

namespace FlexCounters {

QEL_DEFINE(FeatureStatus);

}  // namespace FlexCounters
