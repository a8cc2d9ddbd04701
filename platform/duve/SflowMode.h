#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve {

/// What the chip puts into a sample that it sends to its Eventor engine. Accelerated sFlow uses the last two: flow
/// samples, and expanded flow samples for systems whose interface numbers need the wider form.
enum SflowMode : U8 {
  sflowModeNone = 0,
  sflowModeSoftware = 1,
  sflowModeFlowSample = 2,
  sflowModeExpandedFlowSample = 3,
};

}  // namespace Hardware::Duve
