/*
 * Applies QEL_DEFINE to the configuration, the per-policy status and the status collection.
 */
#include "platform/entities/TrafficPolicy.h"

#include "platform/framework/Reflection.h"

namespace TrafficPolicy {

QEL_DEFINE(TrafficPolicyConfig);
QEL_DEFINE(PolicyStatus);
QEL_DEFINE(Status);

}  // namespace TrafficPolicy
