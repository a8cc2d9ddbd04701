#pragma once

#include "platform/framework/Bounded.h"
#include "platform/framework/Format.h"

// Names of the bridging and routing layers that other features' values carry.

namespace Bridging {

/// A VLAN; 0 and 4095 are reserved, and 1 is the default VLAN.
struct VlanId : Qel::Bounded<U16, 0, 4095, 1> {
  using Bounded::Bounded;
};

}  // namespace Bridging

namespace L3 {

/// A VRF, by name. A longer name throws `Qel::RangeException`.
class VrfName {
 public:
  static constexpr std::size_t maxLength() { return 100; }

  VrfName() = default;
  explicit VrfName(Pelto::String name);

  const Pelto::String& stringValue() const { return name_; }
  static std::optional<VrfName> parse(std::string_view text);
  /// Why `text` is not a VRF's name; empty if it is one.
  static Pelto::String whyInvalid(std::string_view text);

  auto operator<=>(const VrfName&) const = default;

 private:
  Pelto::String name_;
};

}  // namespace L3
