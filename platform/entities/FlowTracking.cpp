/*
 * Defines the flow tracking configuration and its mirror-on-drop variant.
 */
#include "platform/entities/FlowTracking.h"

#include "platform/framework/Reflection.h"

namespace FlowTracking {

QEL_DEFINE(Config);
QEL_DEFINE(MirrorOnDropConfig);

}  // namespace FlowTracking
