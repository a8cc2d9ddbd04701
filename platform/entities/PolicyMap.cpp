#include "platform/entities/PolicyMap.h"

#include "platform/framework/Reflection.h"

namespace PolicyMap {

QEL_DEFINE(IntfConfig);

}  // namespace PolicyMap
