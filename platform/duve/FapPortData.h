#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve {

struct FapPortList : Qel::Entity {
  QEL_ENTITY(FapPortList);
  QEL_SET(Vorin::IntfId, port);
};

/// An agent's view of the port map: the FAPs that are ready to be programmed, and their ports. A port that is not here
/// reads as null ids. `DuvePortMapCopSm` keeps it.
struct FapPortData : Qel::Entity {
  QEL_ENTITY(FapPortData);
  QEL_MAP(Vorin::IntfId, SystemPhyPortId, intfToSystemPhyPortId);
  QEL_MAP(Vorin::IntfId, SystemTcamId, intfToSystemTcamId);
  QEL_MAP(Vorin::IntfId, LocalCoreId, intfToLocalCoreId);
  QEL_MAP(Vorin::IntfId, PortMap, intfToPortMap);
  QEL_MAP(PortMap, Vorin::IntfId, portMapToIntf);
  QEL_ENTITIES(FapId, FapPortList, fap);

  FapId intfIdToFap(Vorin::IntfId intf) const { return intfToPortMap(intf).fapId; }
};

}  // namespace Hardware::Duve
