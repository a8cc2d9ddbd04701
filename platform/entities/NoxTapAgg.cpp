#include "platform/entities/NoxTapAgg.h"

#include "platform/framework/Reflection.h"

namespace Nox::NoxTapAgg {

QEL_DEFINE(ComponentStatus);

}  // namespace Nox::NoxTapAgg
