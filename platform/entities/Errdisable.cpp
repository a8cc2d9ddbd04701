/*
 * Defines the entity that lists one cause's disabled interfaces.
 */
#include "platform/entities/Errdisable.h"

#include "platform/framework/Reflection.h"

namespace Errdisable {

QEL_DEFINE(CauseStatus);

}  // namespace Errdisable
