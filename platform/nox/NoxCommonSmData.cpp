#include "platform/nox/NoxCommonSmData.h"

#include "platform/framework/Reflection.h"

namespace Nox {

QEL_DEFINE(NoxLagPortList);
QEL_DEFINE(NoxCommonSmData);

}  // namespace Nox
