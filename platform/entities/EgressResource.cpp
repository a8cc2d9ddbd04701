#include "platform/entities/EgressResource.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

QEL_DEFINE(EedbConfig);
QEL_DEFINE(EedbStatus);

}  // namespace Hardware::Duve
