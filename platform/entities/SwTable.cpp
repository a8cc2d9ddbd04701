#include "platform/entities/SwTable.h"

#include "platform/framework/Reflection.h"

namespace Hardware {

QEL_DEFINE(SwTable);

}  // namespace Hardware
