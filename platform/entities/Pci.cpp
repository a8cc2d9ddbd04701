#include "platform/entities/Pci.h"

#include "platform/framework/Reflection.h"

namespace Hardware {

QEL_DEFINE(PciDeviceStatusDir);

}  // namespace Hardware
