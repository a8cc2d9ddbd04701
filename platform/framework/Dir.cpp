#include "platform/framework/Dir.h"

#include "platform/framework/Reflection.h"

namespace Qel {

QEL_DEFINE(Dir);

}  // namespace Qel
