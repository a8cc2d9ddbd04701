#pragma once

#include "platform/framework/Entity.h"

namespace Mirroring {

enum class Direction : U8 { both = 0, rx = 1, tx = 2 };

/// A session's source, named after its interface.
struct SrcIntf : Qel::Entity {
  QEL_ENTITY(SrcIntf);
  QEL_ATTR(Direction, direction);
  /// Only what this ACL matches is mirrored; everything if it is empty.
  QEL_ATTR(Pelto::String, aclName);
};

struct Session : Qel::Entity {
  QEL_ENTITY(Session);
  static constexpr U32 noId = 0xFFFFFFFF;

  /// The global id. The session's mirror profile is one higher.
  QEL_ATTR(U32, id, noId);
  QEL_ENTITIES(Pelto::String, SrcIntf, srcIntf);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(Pelto::String, Session, session);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
};

struct HwCapability : Qel::Entity {
  QEL_ENTITY(HwCapability);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
};

}  // namespace Mirroring
