/*
 * Defines the request and response entities, both keyed by `InLifFeatureKey`.
 */
#include "platform/entities/DuveTunnel.h"

#include "platform/framework/Reflection.h"

namespace Hardware::DuveTunnel {

QEL_DEFINE(InLifFeatureRequestDir);
QEL_DEFINE(InLifFeatureStatus);

}  // namespace Hardware::DuveTunnel
