#pragma once

#include "platform/framework/Entity.h"

namespace Classification {

struct TcpUdpCheckSumOrIpId : Qel::Entity {
  QEL_ENTITY(TcpUdpCheckSumOrIpId);
};

}  // namespace Classification
