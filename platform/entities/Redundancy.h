#pragma once

#include "platform/framework/Entity.h"

namespace Redundancy {

inline constexpr const char* statusPath = "redundancy/status";

/// This supervisor's role.
enum class Mode : U8 { unknown = 0, standby = 3, switchover = 4, active = 5 };
/// How the standby supervisor takes over.
enum class Protocol : U8 { unknown = 0, simplex = 1, rpr = 2, sso = 3 };

Pelto::String enumName(Mode mode);
Pelto::String enumName(Protocol protocol);

struct RedundancyStatus : Qel::Entity {
  QEL_ENTITY(RedundancyStatus);
  QEL_ATTR(Mode, mode);
  QEL_ATTR(Protocol, protocol);
};

}  // namespace Redundancy
