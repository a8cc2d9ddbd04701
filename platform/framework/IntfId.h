#pragma once

#include <compare>
#include <string_view>

#include "platform/framework/Types.h"

namespace Vorin {

/// An interface, by its name: a kind, up to three numbers joined by "/", and after a "." a sub-interface's number. Ids
/// order by kind and then by number, so Ethernet2 comes before Ethernet10. The id of the empty name means none.
class IntfId {
 public:
  enum class Kind : U8 {
    none,
    ethernet,
    portChannel,
    recircChannel,
    internalRecirc,
    l3Flood,
    dropVoq,
    cpu,
    management,
    loopback,
    vlan,
    vxlan,
    tunnel,
  };

  constexpr IntfId() = default;
  /// Throws `Qel::RangeException` for a text that names no interface.
  explicit IntfId(std::string_view name);
  static std::optional<IntfId> parse(std::string_view name);

  Pelto::String stringValue() const;
  Kind kind() const;
  /// The first number in the name: 5 for Port-Channel5; 0 if there is none.
  U32 number() const;
  U64 intfId() const { return bits_; }
  U32 hash() const { return static_cast<U32>((bits_ * 0x9E3779B97F4A7C15) >> 32); }

  explicit operator bool() const { return bits_ != 0; }
  auto operator<=>(const IntfId&) const = default;

 private:
  friend struct SubIntfId;

  U64 bits_ = 0;
};

struct SubIntfId {
  static bool isSubIntfId(IntfId intf);
  /// The interface itself if it is no sub-interface.
  static IntfId parentIntfId(IntfId intf);
};

namespace Impl {

/// A sub-interface is not of its parent's kind.
inline bool isWhole(IntfId intf, IntfId::Kind kind) { return intf.kind() == kind && !SubIntfId::isSubIntfId(intf); }

}  // namespace Impl

struct EthIntfId {
  static bool isEthIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::ethernet); }
};
struct PortChannelIntfId {
  static bool isPortChannelIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::portChannel); }
};
struct TunnelIntfId {
  static bool isTunnelIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::tunnel); }
};
struct InternalRecircIntfId {
  static bool isInternalRecircIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::internalRecirc); }
};
struct L3FloodIntfId {
  static bool isL3FloodIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::l3Flood); }
};
struct DropVoqIntfId {
  static bool isDropVoqIntfId(IntfId intf) { return Impl::isWhole(intf, IntfId::Kind::dropVoq); }
};

}  // namespace Vorin

namespace Interface {

/// Whether `name` names an interface, rather than a group or a policy's class.
inline bool nameIsIntfId(std::string_view name) { return !name.empty() && Vorin::IntfId::parse(name); }

}  // namespace Interface

template <>
struct std::hash<Vorin::IntfId> {
  std::size_t operator()(Vorin::IntfId intf) const { return intf.hash(); }
};
