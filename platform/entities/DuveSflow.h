#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"
#include "platform/framework/L2L3.h"

namespace Hardware::Duve {

/// Where egress sampling is in place.
struct SflowIntfStatus : Qel::Entity {
  QEL_ENTITY(SflowIntfStatus);
  /// Ports sampled on egress as a whole.
  QEL_SET(Vorin::IntfId, egressActiveIntfId);
  /// Ports programmed for the egress sampling of their sub-interfaces, or of their LAG's.
  QEL_SET(Vorin::IntfId, egressActiveSubIntfMember);
  /// Egress-sampled sub-interfaces whose port, or a member of whose LAG, is programmed.
  QEL_SET(Vorin::IntfId, egressActiveSubIntfId);
};

struct SflowAccelPPConfig : Qel::Entity {
  QEL_ENTITY(SflowAccelPPConfig);
  /// The linecard slots on which accelerated sFlow is enabled.
  QEL_SET(Fru::SlotId, sflowAccelPPEnable);
};

struct SflowAccelPPMapping : Qel::Entity {
  QEL_ENTITY(SflowAccelPPMapping);
  /// The VRF whose source address is the sFlow agent address; empty when none is. It outlives the agent.
  QEL_ATTR(L3::VrfName, collectorVrf);
  /// The AHS UDP session of each collector UDP port. It outlives the agent.
  QEL_MAP(U16, U8, ahsUdpSessionsMapping);
  /// The FAP whose LAG sniff profile each sampled LAG uses.
  QEL_MAP(Vorin::IntfId, FapId, lagToFapMapping);
  /// The egress OAM counter of each sampled interface.
  QEL_MAP(Vorin::IntfId, U32, intfToCounterIdx);
  /// The system ports whose egress OAM counter entries may be on the chips: each written one, and each deleted one
  /// until its delete has been carried out. It outlives the agent, whose queued commands a restart drops.
  QEL_SET(U16, counterEntry);
  /// Whether the ESEM tables may hold accelerated sFlow's entries: from a run's first write until a clear of them has
  /// been carried out. It outlives the agent. A run writes them from its start, so it also tells whether the Eventor
  /// engines, sniff profiles and trap rows of such a run may stand.
  QEL_ATTR(bool, esemWritten);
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
