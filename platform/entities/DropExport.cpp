/*
 * Defines the entity that reports packet-buffer drop mirroring and its shaper.
 */
#include "platform/entities/DropExport.h"

#include "platform/framework/Reflection.h"

namespace DropExport {

QEL_DEFINE(DropExportHwAgentStatus);

}  // namespace DropExport
