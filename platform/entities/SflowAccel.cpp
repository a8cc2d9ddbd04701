#include "platform/entities/SflowAccel.h"

#include "platform/framework/Reflection.h"

namespace Hardware::SflowAccel {

QEL_DEFINE(HwConfig);
QEL_DEFINE(Mapping);
QEL_DEFINE(Config);
QEL_DEFINE(Runnability);
QEL_DEFINE(SflowAccelCollectorStatus);
QEL_DEFINE(Status);
QEL_DEFINE(Capabilities);

}  // namespace Hardware::SflowAccel
