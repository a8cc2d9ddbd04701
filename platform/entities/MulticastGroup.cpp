#include "platform/entities/MulticastGroup.h"

#include "platform/framework/Reflection.h"

namespace Multicast::Group {

QEL_DEFINE(Request);
QEL_DEFINE(Config);
QEL_DEFINE(Response);
QEL_DEFINE(Status);

}  // namespace Multicast::Group
