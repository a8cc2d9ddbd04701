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
  QEL_TYPE(NoxCommonSmData);
  /// The CPU is always there.
  explicit NoxCommonSmData(Qel::String entityName = {});
  ~NoxCommonSmData() override;

  /// A LAG without members has no entry.
  QEL_ENTITIES(Vorin::IntfId, NoxLagPortList, lagToPort);
  QEL_MAP(Vorin::IntfId, Vorin::IntfId, portToLag);
  /// The interfaces that may take part in mirroring besides the chips' own ports, and the CPU's.
  QEL_MAP(Vorin::IntfId, bool, intf);
  QEL_MAP(Vorin::IntfId, bool, cpuIntf);
  /// The mirror session ids that no session holds.
  QEL_SET(U8, freeMirrorSession);

  void freeMirrorSessionEnq(U8 id) { freeMirrorSessionIs(id); }
};

}  // namespace Nox
