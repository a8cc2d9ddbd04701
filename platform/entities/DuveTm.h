#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"

namespace DuveTm {

inline constexpr U32 nullQPair = 1024;

/// A port's queues in the traffic manager.
struct PortTmMap {
  U32 voq = 0;
  U32 inPpPort = 0;
  U32 baseQPair = nullQPair;
  U32 numQPairs = 0;

  QEL_FIELDS(voq, inPpPort, baseQPair, numQPairs);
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
