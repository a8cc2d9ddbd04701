#pragma once

#include "platform/framework/Entity.h"

namespace Hardware::Duve::Ipkgv {

struct IpkgvClientConfig : Qel::Entity {
  QEL_ENTITY(IpkgvClientConfig);
};

struct IpkgvClientStatus : Qel::Entity {
  QEL_ENTITY(IpkgvClientStatus);
};

}  // namespace Hardware::Duve::Ipkgv
