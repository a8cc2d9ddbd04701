#include "platform/entities/Ip.h"

#include "platform/framework/Reflection.h"

namespace Ip {

QEL_DEFINE(Status);

}  // namespace Ip

namespace Ip6 {

QEL_DEFINE(Status);

}  // namespace Ip6
