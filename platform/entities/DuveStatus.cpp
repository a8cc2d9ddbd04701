/*
 * Defines the system-wide status entities; `SlotInfo` and `FapArrivals` are plain structs without
 * a QEL_DEFINE.
 */
#include "platform/entities/DuveStatus.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(Status);
QEL_DEFINE(FruConfig);
QEL_DEFINE(AgentRunnability);
QEL_DEFINE(SchanAccelStatus);
QEL_DEFINE(SharedFwdPlaneStatus);
QEL_DEFINE(MdbStatus);

}  // namespace Hardware::Duve
