#pragma once

#include <string_view>

#include "platform/duve/FapRevision.h"
#include "platform/duve/Ids.h"

// The ports through which the chips send mirrored copies back into themselves, and those of the CPU's queues.

namespace Hardware::Duve {

/// The system port of the CPU's default queue, "CoppSystemDefault": where copies for the CPU go unless a queue of its
/// own is named.
constexpr U16 cpuSystemPort = 49;

/// The FAP port of a core's built-in TX mirror port.
FapPortId txMirrorPortId(FapRevMajor revMajor, LocalCoreId core);

/// The system port of a control-plane queue of the CPU, by its name; null for a name that has none.
SystemPhyPortId getSppIdForCoppPortName(std::string_view name);

}  // namespace Hardware::Duve
