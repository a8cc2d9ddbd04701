#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Nox {

struct NoxLagPortList : Qel::Entity {
  QEL_ENTITY(NoxLagPortList);
  QEL_SET(Vorin::IntfId, port);
};

/// What the generic state machines know of the switch, whatever its chips. `lagToPort` changes before `portToLag`.
struct NoxCommonSmData : Qel::Entity {
  QEL_ENTITY(NoxCommonSmData);
  /// A LAG without members has no entry.
  QEL_ENTITIES(Vorin::IntfId, NoxLagPortList, lagToPort);
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, portToLag);
};

}  // namespace Nox
