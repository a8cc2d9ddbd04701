#pragma once

#include "platform/duve/Ids.h"

namespace Hardware::Duve::Mivo {

enum IpVersion : U8 { IPv4 = 4, IPv6 = 6 };

inline Pelto::String enumName(IpVersion version) { return Qel::format("IPv{}", static_cast<U8>(version)); }

/// How one FAP's accelerated samples reach the collectors: through which multicast group, and over which IP version.
struct SflowTrapProfile {
  MulticastId mcastId;
  IpVersion ipVersion = IPv4;

  QEL_FIELDS(mcastId, ipVersion);
  bool operator==(const SflowTrapProfile&) const = default;
};

}  // namespace Hardware::Duve::Mivo
