#pragma once

#include "platform/framework/Entity.h"

namespace HwFlowTracking {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// The names of the flow trackers that are to run in hardware.
  QEL_SET(Pelto::String, tracker);
  /// The shaper of mirror-on-drop copies: packets per second, and the burst in packets.
  QEL_ATTR(U32, shaperRate);
  QEL_ATTR(U32, shaperBurst);
};

}  // namespace HwFlowTracking
