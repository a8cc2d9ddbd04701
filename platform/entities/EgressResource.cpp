#include "platform/entities/EgressResource.h"

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

namespace L3EgressResource {

QEL_DEFINE(Config);
QEL_DEFINE(Status);

}  // namespace L3EgressResource

QEL_DEFINE(EedbConfig);
QEL_DEFINE(EedbStatus);

}  // namespace Hardware::Duve
