#pragma once

#include "platform/framework/Entity.h"

namespace HwFlowTracking {

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  /// The names of the flow trackers that are to run in hardware.
  QEL_SET(Pelto::String, tracker);
};

}  // namespace HwFlowTracking
