/*
 * Applies QEL_DEFINE to Status, the one entity that the header declares.
 */
#include "platform/entities/Timestamping.h"

#include "platform/framework/Reflection.h"

namespace Timestamping {

QEL_DEFINE(Status);

}  // namespace Timestamping
