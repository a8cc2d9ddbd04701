/*
 * Supplies the framework definitions behind the postcard capability, VXLAN and policy entities.
 */
#include "platform/entities/PostcardTelemetry.h"

#include "platform/framework/Reflection.h"

namespace PostcardTelemetry {

QEL_DEFINE(HwCapability);
QEL_DEFINE(PostcardVxlanConfig);
QEL_DEFINE(PolicyConfig);

}  // namespace PostcardTelemetry
