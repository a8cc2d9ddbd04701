#pragma once

#include "platform/duve/Fapmask.h"
#include "platform/framework/Entity.h"

// The coprocessors that execute chip commands.

namespace SchanAccel {

inline constexpr const char* coprocessorStatusPath = "/hardware/schanAccel/tessel/coprocessor/bcmaccel";

struct Coprocessor {
  /// The FAP that it is attached to, and the FAPs that it serves.
  Hardware::Duve::FapId fapId;
  Fapmask fapmask;

  QEL_FIELDS(fapId, fapmask);
  bool operator==(const Coprocessor&) const = default;
};

/// What the accelerator publishes: its coprocessors, by name.
struct CoprocessorStatusAttrLog : Qel::Entity {
  QEL_ENTITY(CoprocessorStatusAttrLog);
  QEL_MAP(Pelto::String, Coprocessor, coprocessor);
};

/// The coprocessors that an agent can use.
struct CoprocessorStatus : Qel::Entity {
  QEL_ENTITY(CoprocessorStatus);
  QEL_MAP(Pelto::String, Coprocessor, coprocessor);
  /// The FAPs that any of them serves.
  QEL_ATTR(Fapmask, fapmask);
};

}  // namespace SchanAccel

namespace Hardware::Duve::TcamSchan {

inline constexpr const char* copReadyStatusPath = "/hardware/duve/tcam/coprocessor";

/// The coprocessors that can take TCAM commands.
struct TcamCopReadyStatus : Qel::Entity {
  QEL_ENTITY(TcamCopReadyStatus);
  QEL_SET(Pelto::String, ready);
};

}  // namespace Hardware::Duve::TcamSchan
