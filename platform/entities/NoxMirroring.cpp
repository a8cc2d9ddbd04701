#include "platform/entities/NoxMirroring.h"

#include "platform/framework/Reflection.h"

namespace Nox {

QEL_DEFINE(MirroringGreTunnel);
QEL_DEFINE(MirroringGreTunnelStatus);

}  // namespace Nox
