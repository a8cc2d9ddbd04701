#include "platform/entities/Lag.h"

#include "platform/framework/Reflection.h"

namespace Lag::Input {

QEL_DEFINE(Config);

}  // namespace Lag::Input
