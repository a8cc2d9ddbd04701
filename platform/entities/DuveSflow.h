#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve {

struct SflowIntfStatus : Qel::Entity {
  QEL_ENTITY(SflowIntfStatus);
};

struct SflowAccelPPConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelPPConfig);
};

struct SflowAccelPPMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelPPMapping);
  /// The egress OAM counter of each sampled interface.
  QEL_MAP(Vorin::IntfId, U32, intfToCounterIdx);
};

/// Which path samples a sub-interface: 1 software, 2 the accelerator.
using SflowPmfStatCodeValue = U32;

/// The sampled sub-interfaces that are not sampled by filters, with their statistics codes.
struct SflowSubIntfStatCodeMap : Qel::Entity {
  QEL_ENTITY(SflowSubIntfStatCodeMap);
  QEL_MAP(Vorin::IntfId, SflowPmfStatCodeValue, subintfToHwSnifCode);
};

/// The member ports of a LAG on one TCAM.
struct TcamIdToIntfMap : Qel::Entity {
  QEL_ENTITY(TcamIdToIntfMap);
  QEL_SET(Vorin::IntfId, memberIntf);
};

/// The TCAMs that a LAG's members are on, named after the LAG.
struct LagToTcamIdIntfMap : Qel::Entity {
  QEL_ENTITY(LagToTcamIdIntfMap);
  QEL_ENTITIES(SystemTcamId, TcamIdToIntfMap, tcamIdToIntfMap);
};

struct SubIntfOutLifStatus : Qel::Entity {
  QEL_ENTITY(SubIntfOutLifStatus);
  QEL_MAP(Vorin::IntfId, U32, globalOutLifIndex);
};

}  // namespace Hardware::Duve
