#pragma once

#include <array>
#include <compare>
#include <string_view>

#include "platform/framework/Format.h"

namespace Vorin {

/// An Ethernet address, written as six hexadecimal bytes joined by colons.
struct EthAddr {
  std::array<U8, 6> bytes{};

  static std::optional<EthAddr> parse(std::string_view text);
  Pelto::String stringValue() const;
  auto operator<=>(const EthAddr&) const = default;
};

struct EthAddrTuple {
  EthAddr dst;
  EthAddr src;

  QEL_FIELDS(dst, src);
  auto operator<=>(const EthAddrTuple&) const = default;
};

enum class AddressFamily : U8 { unknown = 0, ipv4 = 1, ipv6 = 2 };

/// An IPv4 or IPv6 address, or none: the default, written as the empty text.
class IpGenAddr {
 public:
  using Bytes = std::array<U8, 16>;

  static std::optional<IpGenAddr> parse(std::string_view text);
  Pelto::String stringValue() const;

  AddressFamily af() const { return family_; }
  /// In host order; 0 unless the address is an IPv4 one.
  U32 v4Addr() const;
  /// In network order; all zeros unless the address is an IPv6 one.
  Bytes v6Addr() const { return family_ == AddressFamily::ipv6 ? bytes_ : Bytes{}; }
  bool isUnspecified() const { return bytes_ == Bytes{}; }

  auto operator<=>(const IpGenAddr&) const = default;

 private:
  AddressFamily family_ = AddressFamily::unknown;
  Bytes bytes_{};
};

/// A host's address and UDP port, of either family.
struct IpAndPort {
  IpGenAddr ip;
  U16 port = 0;

  QEL_FIELDS(ip, port);
  auto operator<=>(const IpAndPort&) const = default;
};

/// An address and the length of its prefix, written "10.1.1.0/24"; none by default. The address keeps the bits beyond
/// the length that it was written with.
class IpGenPrefix {
 public:
  static std::optional<IpGenPrefix> parse(std::string_view text);
  Pelto::String stringValue() const;

  const IpGenAddr& addr() const { return addr_; }
  AddressFamily af() const { return addr_.af(); }
  U8 len() const { return len_; }
  U32 v4Addr() const { return addr_.v4Addr(); }
  IpGenAddr::Bytes v6Addr() const { return addr_.v6Addr(); }

  auto operator<=>(const IpGenPrefix&) const = default;

 private:
  IpGenAddr addr_;
  U8 len_ = 0;
};

}  // namespace Vorin
