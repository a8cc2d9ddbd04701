/*
 * Defines the entity that holds interrupt and parity reports by time.
 */
#include "platform/entities/DuveInterrupts.h"

#include "platform/framework/Reflection.h"

namespace Duve::Interrupts {

QEL_DEFINE(DuveInterruptStatus);

}  // namespace Duve::Interrupts
