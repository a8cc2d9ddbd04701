/*
 * Applies QEL_DEFINE to the header's entities; its plain value structs take none.
 */
#include "platform/entities/VaveZirUze.h"

#include "platform/framework/Reflection.h"

namespace VaveZirUze {

QEL_DEFINE(TapPortConfig);
QEL_DEFINE(ToolPortConfig);
QEL_DEFINE(NexthopGroupDestination);

}  // namespace VaveZirUze
