/*
 * Defines the mapping from system ports to traffic manager queues.
 */
#include "platform/entities/DuveTm.h"

#include "platform/framework/Reflection.h"

namespace DuveTm {

QEL_DEFINE(TmMapping);

}  // namespace DuveTm
