#pragma once

#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Mirroring {

enum class Direction : U8 { both = 0, rx = 1, tx = 2 };

/// The bytes cut from the front of each copy; 0 keeps the whole packet.
using HeaderRemovalSize = U16;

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
  /// Where the copies go; more than one makes a multi-destination session.
  QEL_SET(Vorin::IntfId, targetIntf);
  QEL_ATTR(HeaderRemovalSize, headerRemovalSize);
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

struct SessionStatus : Qel::Entity {
  QEL_ENTITY(SessionStatus);
  /// The session's copies are replicated to several targets.
  QEL_ATTR(bool, multiDestActive);
};

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Pelto::String, SessionStatus, sessionStatus);
};

}  // namespace Mirroring
