/*
 * Defines the entity types that hold an agent's ports.
 */
#include "platform/duve/FapPortData.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(FapPortList);
QEL_DEFINE(FapPortData);

}  // namespace Hardware::Duve
