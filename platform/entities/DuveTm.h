#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace DuveTm {

inline constexpr U32 nullQPair = 1024;

/// A port's queues in the traffic manager.
struct PortTmMap {
  U32 voq = 0;
  U32 inPpPort = 0;
  U32 baseQPair = nullQPair;
  U32 numQPairs = 0;
  Vorin::IntfId intfId;
  /// 4, 5 and 6 are the ports toward the CPU, whose samples sFlow reports by their system port.
  U8 portKind = 0;
  /// The VOQs from `voq` on.
  U32 numVoqs = 0;

  QEL_FIELDS(voq, inPpPort, baseQPair, numQPairs, intfId, portKind, numVoqs);
  bool operator==(const PortTmMap&) const = default;
};

struct TmMapping : Qel::Entity {
  QEL_ENTITY(TmMapping);
  QEL_MAP(Hardware::Duve::SystemPhyPortId, PortTmMap, portTmMap);
  /// False while the mapping is being changed; the version rises with each port map that it follows.
  QEL_ATTR(bool, valid);
  QEL_ATTR(U32, portMapVersion);
};

}  // namespace DuveTm
