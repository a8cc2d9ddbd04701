/*
 * Holds the definitions of the bridging entities that the header declares, without further logic.
 */
#include "platform/entities/Bridging.h"

#include "platform/framework/Reflection.h"

namespace Bridging {

QEL_DEFINE(SwitchIntfConfig);
QEL_DEFINE(Config);
QEL_DEFINE(HwCapabilities);
QEL_DEFINE(HostTableFlushRequestDir);
QEL_DEFINE(HostTableFlushReplyDir);

}  // namespace Bridging
