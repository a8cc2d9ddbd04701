/*
 * Applies QEL_DEFINE to Config, the header's one entity.
 */
#include "platform/entities/Wyr.h"

#include "platform/framework/Reflection.h"

namespace Wyr::Cli {

QEL_DEFINE(Config);

}  // namespace Wyr::Cli
