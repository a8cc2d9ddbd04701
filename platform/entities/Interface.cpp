/*
 * Defines the interface entities: per-interface ones such as `TunnelIntfConfig`, and the
 * directories that hold them by interface id.
 */
#include "platform/entities/Interface.h"

#include "platform/framework/Reflection.h"

namespace Interface {

QEL_DEFINE(TapDestination);
QEL_DEFINE(TunnelIntfConfig);
QEL_DEFINE(EthIntfStatusDir);
QEL_DEFINE(EthIntfConfig);
QEL_DEFINE(EthIntfConfigDir);
QEL_DEFINE(TunnelIntfConfigDir);
QEL_DEFINE(IntfForwardingModel);
QEL_DEFINE(IntfForwardingModelInputDir);
QEL_DEFINE(SubIntfStatus);
QEL_DEFINE(SubIntfStatusDir);

}  // namespace Interface
