#include "platform/entities/Mirroring.h"

#include "platform/framework/Reflection.h"

namespace Mirroring {

QEL_DEFINE(SrcIntf);
QEL_DEFINE(Session);
QEL_DEFINE(Config);
QEL_DEFINE(HwStatus);
QEL_DEFINE(HwCapability);
QEL_DEFINE(SessionStatus);
QEL_DEFINE(Status);

}  // namespace Mirroring
