#pragma once

#include "platform/framework/Entity.h"

namespace Sflow {

struct HwConfig : Qel::Entity {
  QEL_ENTITY(HwConfig);
  QEL_ATTR(bool, enabled);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  /// Whether sFlow samples sub-interfaces, as packets enter and as they leave.
  QEL_ATTR(bool, ingressSubintf);
  QEL_ATTR(bool, egressSubintf);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
  QEL_ATTR(bool, egressSflowSupported);
};

struct SflowRequestorIntfs : Qel::Entity {
  QEL_ENTITY(SflowRequestorIntfs);
};

}  // namespace Sflow
