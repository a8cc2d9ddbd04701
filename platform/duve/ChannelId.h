#pragma once

#include "platform/duve/FapRevision.h"

namespace Hardware::Duve {

/// The channels of a core's recycle interface, through which TX mirror copies re-enter the ingress.
struct ChannelId {
  static constexpr U32 numRcyChannelsPerCore() { return 256; }
  /// The channels below it belong to the recirculation ports.
  static constexpr U32 firstMirrRcyChannelId(const FapRevision&) { return 32; }
};

}  // namespace Hardware::Duve
