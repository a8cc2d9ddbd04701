/*
 * Supplies the framework definitions for the settings of tap and tool ports.
 */
#include "platform/entities/SwitchIntfConfig.h"

#include "platform/framework/Reflection.h"

namespace Bridging::Input {

QEL_DEFINE(TapSettings);
QEL_DEFINE(ToolSettings);
QEL_DEFINE(SwitchIntfConfig);
QEL_DEFINE(ToolIntfConfig);

}  // namespace Bridging::Input
