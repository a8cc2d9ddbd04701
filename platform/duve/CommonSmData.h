#pragma once

#include "platform/entities/DuveLag.h"
#include "platform/entities/DuveStatus.h"
#include "platform/nox/NoxCommonSmData.h"

namespace Hardware::Duve::CsdHelper {

/// The state of a placed port in `portState`.
inline constexpr U8 portStateActive = 1;

/// What every state machine of a chip agent knows of ports and LAGs. `ScsdHelperSm` keeps it current.
struct DuveCommonSmData : Nox::NoxCommonSmData {
  QEL_ENTITY(DuveCommonSmData, Nox::NoxCommonSmData);
  QEL_SET(FapId, activeFapId);
  QEL_MAP(SystemPhyPortId, Vorin::IntfId, sppidToIntfId);
  QEL_MAP(Vorin::IntfId, PortMap, intfIdToFapPort);
  /// The FAP and core of each interface that has a port map.
  QEL_MAP(Vorin::IntfId, CoreMap, intfIdToCoreMap);
  QEL_MAP(Vorin::IntfId, LagDestId, lagDestId);
  QEL_MAP(LagId, Vorin::IntfId, lagIdToIntfId);
  /// Each interface that has a system port, a port map and a core: inserted after them, removed before them.
  QEL_SET(Vorin::IntfId, intf);
  /// 1 for the system port of each interface in `intf`.
  QEL_MAP(SystemPhyPortId, U8, portState);
};

}  // namespace Hardware::Duve::CsdHelper
