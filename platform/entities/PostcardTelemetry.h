#pragma once

#include "platform/framework/Entity.h"

namespace PostcardTelemetry {

/// Fixed for the life of the switch.
struct HwCapability : Qel::Entity {
  QEL_ENTITY(HwCapability);
  /// Whether each policy gets a rule that samples the packets marked by a VXLAN encapsulation.
  QEL_ATTR(bool, vxlanMarkerModeSupported);
};

struct PostcardVxlanConfig : Qel::Entity {
  QEL_ENTITY(PostcardVxlanConfig);
  QEL_ATTR(bool, markerModeEnabled);
};

struct PolicyConfig : Qel::Entity {
  QEL_ENTITY(PolicyConfig);
  /// Null while postcards are not sent over VXLAN.
  QEL_ATTR(Pelto::Ptr<PostcardVxlanConfig>, vxlanConfig);
};

}  // namespace PostcardTelemetry
