#pragma once

#include "platform/framework/Format.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve::Mivo {

/// What a tap port does, as far as the recirculation of its frames depends on it. The default has no port.
struct TapPortFeatureFlags {
  TapPortFeatureFlags() = default;
  explicit TapPortFeatureFlags(Vorin::IntfId intf) : tapIntf(intf) {}

  Vorin::IntfId tapIntf{};
  bool vxlanStrip = false;
  /// The identity tag is not all zero.
  bool identityTagging = false;
  /// The destination MAC address is rewritten.
  bool macAddress = false;
  /// A policy map or a traffic policy is bound to the port.
  bool policyMapSteering = false;
  bool truncation = false;
  bool mplsPop = false;
  bool greStrip = false;
  /// Never set on these chips.
  bool gtpStrip = false;
  /// The header removal differs from the default.
  bool headerRemove = false;

  QEL_FIELDS(tapIntf, vxlanStrip, identityTagging, macAddress, policyMapSteering, truncation, mplsPop, greStrip,
             gtpStrip, headerRemove);
  bool operator==(const TapPortFeatureFlags&) const = default;
  explicit operator bool() const { return !(*this == TapPortFeatureFlags()); }
};

}  // namespace Hardware::Duve::Mivo
