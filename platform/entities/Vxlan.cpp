/*
 * Applies QEL_DEFINE to the tunnel interface's status and its directory.
 */
#include "platform/entities/Vxlan.h"

#include "platform/framework/Reflection.h"

namespace Vxlan {

QEL_DEFINE(VtiStatus);
QEL_DEFINE(VtiStatusDir);

}  // namespace Vxlan
