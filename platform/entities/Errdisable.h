#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Errdisable {

/// The interfaces that one cause keeps disabled.
struct CauseStatus : Qel::Entity {
  QEL_ENTITY(CauseStatus);
  QEL_MAP(Vorin::IntfId, bool, intfStatus);
};

}  // namespace Errdisable
