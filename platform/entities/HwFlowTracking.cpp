/*
 * Defines the entity that carries hardware trackers and shaper settings.
 */
#include "platform/entities/HwFlowTracking.h"

#include "platform/framework/Reflection.h"

namespace HwFlowTracking {

QEL_DEFINE(Config);

}  // namespace HwFlowTracking
