#pragma once

#include "platform/framework/Entity.h"

namespace Hardware {

struct PciDeviceStatusDir : Qel::Entity {
  QEL_ENTITY(PciDeviceStatusDir);
};

}  // namespace Hardware
