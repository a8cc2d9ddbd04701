#include "platform/entities/Recirculation.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve::Recirculation {

QEL_DEFINE(ClientRequestDir);
QEL_DEFINE(ClientGrantDir);

}  // namespace Hardware::Duve::Recirculation
