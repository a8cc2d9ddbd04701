#pragma once

#include "platform/duve/Fapmask.h"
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

/// The internal LAG of one GRE tunnel interface. Until it is valid its id is the default one.
struct InternalLagClient : Qel::Entity {
  QEL_ENTITY(InternalLagClient);
  QEL_ATTR(bool, valid);
  QEL_ATTR(LagId, lagId);
};

/// By tunnel interface.
struct InternalLagClientStatus : Qel::Entity {
  QEL_ENTITY(InternalLagClientStatus);
  QEL_ENTITIES(Vorin::IntfId, InternalLagClient, lag);
};

/// A hardware LAG as some FAPs have it.
struct LagIdFapmask {
  LagId lagId;
  SchanAccel::Fapmask fapmask;

  QEL_FIELDS(lagId, fapmask);
  auto operator<=>(const LagIdFapmask&) const = default;
};

/// A LAG that is no port channel: the next hops of a tunnel, by member index. One that is unresolved is the empty id.
struct InternalLag : Qel::Entity {
  QEL_ENTITY(InternalLag);
  QEL_MAP(LagMemberId, Vorin::IntfId, member);
};

struct DuveLagInternalLagConfig : Qel::Entity {
  QEL_ENTITY(DuveLagInternalLagConfig);
  QEL_ENTITIES(LagIdFapmask, InternalLag, internalLag);
};

}  // namespace Hardware::Duve

namespace Hardware::DuveLag {

inline constexpr const char* statusPath = "hardware/duve/lag/duveLagStatus";

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Vorin::IntfId, Duve::LagStatus, lagStatus);
};

}  // namespace Hardware::DuveLag
