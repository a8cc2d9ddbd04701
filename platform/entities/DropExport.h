#pragma once

#include "platform/entities/FlowTracking.h"

namespace DropExport {

struct DropExportHwAgentStatus : Qel::Entity {
  QEL_ENTITY(DropExportHwAgentStatus);
  /// Without a value while drops from the packet buffer are not mirrored.
  QEL_ATTR(std::optional<FlowTracking::PacketBuffer::Status>, pbStatus);
  /// The fastest rate that the chips' shapers achieve, in packets per second, and their burst.
  QEL_ATTR(std::optional<U32>, pbShaperRate);
  QEL_ATTR(std::optional<U32>, pbShaperBurst);
};

}  // namespace DropExport
