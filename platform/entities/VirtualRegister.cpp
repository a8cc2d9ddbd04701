/*
 * Applies QEL_DEFINE to Config; its map's keys and payloads are plain values.
 */
#include "platform/entities/VirtualRegister.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::VirtualRegister {

QEL_DEFINE(Config);

}  // namespace Hardware::Duve::VirtualRegister
