#include "platform/entities/NexthopGroup.h"

#include "platform/framework/Reflection.h"

namespace Nox {

QEL_DEFINE(NexthopGroupConfig);
QEL_DEFINE(NexthopGroupStatus);

}  // namespace Nox
