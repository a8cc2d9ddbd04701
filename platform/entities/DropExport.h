#pragma once

#include "platform/framework/Entity.h"

namespace DropExport {

struct DropExportHwAgentStatus : Qel::Entity {
  QEL_ENTITY(DropExportHwAgentStatus);
};

}  // namespace DropExport
