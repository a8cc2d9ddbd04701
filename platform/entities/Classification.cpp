#include "platform/entities/Classification.h"

#include "platform/framework/Reflection.h"

namespace Classification {

QEL_DEFINE(TcpUdpCheckSumOrIpId);

}  // namespace Classification
