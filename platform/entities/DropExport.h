#pragma once

#include "platform/entities/FlowTracking.h"

namespace DropExport {

struct DropExportHwAgentStatus : Qel::Entity {
  QEL_ENTITY(DropExportHwAgentStatus);
  /// Without a value while drops from the packet buffer are not mirrored.
  QEL_ATTR(std::optional<FlowTracking::PacketBuffer::Status>, pbStatus);
};

}  // namespace DropExport
