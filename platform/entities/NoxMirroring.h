#pragma once

#include "platform/entities/Mirroring.h"

namespace Nox {

/// The tunnel that carries the copies of the sessions that mirror into one GRE tunnel.
struct MirroringGreTunnel : Qel::Entity {
  QEL_ENTITY(MirroringGreTunnel);
  QEL_ATTR(Vorin::IntfId, tunnelIntf);
  QEL_ATTR(U32, tunnelId, 0xFFFFFFFF);
  QEL_SET(Vorin::IntfId, nextHop);
  /// The copies leave through an internal LAG of the tunnel's next hops.
  QEL_ATTR(bool, isInternal);
};

struct MirroringGreTunnelStatus : Qel::Entity {
  QEL_ENTITY(MirroringGreTunnelStatus);
  QEL_ENTITIES(Mirroring::GreTunnelKey, MirroringGreTunnel, tunnel);
};

}  // namespace Nox
