#pragma once

#include "platform/duve/Ids.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve {

/// How the chips reach a LAG: by its hardware id, or else through one of its ports.
struct LagDestId {
  bool valid = false;
  bool isHwLag = false;
  LagId lagNumber;
  SystemPhyPortId sysPort;

  QEL_FIELDS(valid, isHwLag, lagNumber, sysPort);
  bool operator==(const LagDestId&) const = default;
};

struct LagStatus : Qel::Entity {
  QEL_ENTITY(LagStatus);
  QEL_KEY(Vorin::IntfId, intfId);
  QEL_ATTR(LagDestId, lagDestId);
  QEL_MAP(Vorin::IntfId, LagMemberId, memberId);
};

struct InternalLagClientStatus : Qel::Entity {
  QEL_ENTITY(InternalLagClientStatus);
};

struct DuveLagInternalLagConfig : Qel::Entity {
  QEL_ENTITY(DuveLagInternalLagConfig);
};

}  // namespace Hardware::Duve

namespace Hardware::DuveLag {

inline constexpr const char* statusPath = "hardware/duve/lag/duveLagStatus";

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Vorin::IntfId, Duve::LagStatus, lagStatus);
};

}  // namespace Hardware::DuveLag
