/*
 * Holds the `QEL_DEFINE` that accompanies the entity declared in the header.
 */
#include "DuveMivo/chip/SflowTypes.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Mivo {

QEL_DEFINE(IreCtxtMapInfo);

}  // namespace Hardware::Duve::Mivo
