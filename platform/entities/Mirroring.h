#pragma once

#include "platform/framework/Address.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Mirroring {

enum class Direction : U8 { both = 0, rx = 1, tx = 2 };

using TruncationSize = U32;
using HeaderRemovalSize = U32;

/// The ends of the GRE tunnel that a session mirrors into. The default stands for none.
struct GreTunnelKey {
  Vorin::IpGenAddr src;
  Vorin::IpGenAddr dst;

  QEL_FIELDS(src, dst);
  auto operator<=>(const GreTunnelKey&) const = default;
};

/// A session's source, named after its interface.
struct SrcIntf : Qel::Entity {
  QEL_ENTITY(SrcIntf);
  QEL_ATTR(Direction, direction);
  /// Only what this ACL matches is mirrored; everything if it is empty.
  QEL_ATTR(Pelto::String, aclName);
  QEL_ATTR(U8, aclType);
};

struct Session : Qel::Entity {
  QEL_ENTITY(Session);
  static constexpr U32 noId = 0xFFFFFFFF;
  static constexpr U32 everyPacket = 0xFFFFFFFF;

  /// The global id. The session's mirror profile is one higher.
  QEL_ATTR(U32, id, noId);
  QEL_SET(Vorin::IntfId, targetIntf);
  QEL_ENTITIES(Pelto::String, SrcIntf, srcIntf);
  QEL_ATTR(bool, truncate);
  QEL_ATTR(TruncationSize, truncationSize);
  /// One copy in this many packets; `everyPacket` copies all.
  QEL_ATTR(U32, rxSampleRate, everyPacket);
  /// The bytes that the copies lose at their front; 0 for none.
  QEL_ATTR(HeaderRemovalSize, headerRemovalSize);
  QEL_ATTR(bool, greTimestamp);
  QEL_ATTR(GreTunnelKey, greTunnelKey);
  /// The queue of the CPU that copies to the CPU go to; empty for the default.
  QEL_ATTR(Pelto::String, cpuQueue);
  QEL_ATTR(bool, congestionMonitor);
};

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(Pelto::String, Session, session);
  QEL_ATTR(bool, portMirroringDisabled);
  QEL_ATTR(bool, greTimestampingEnabled);
};

struct HwStatus : Qel::Entity {
  QEL_ENTITY(HwStatus);
};

struct HwCapability : Qel::Entity {
  QEL_ENTITY(HwCapability);
  QEL_ATTR(U16, maxSessions, 16);
};

/// Named after its session.
struct SessionStatus : Qel::Entity {
  QEL_ENTITY(SessionStatus);
  /// The session has more than one target.
  QEL_ATTR(bool, multiDestActive);
};

/// What the GRE packets of sessions that mirror into a tunnel carry.
enum class GrePayloadType : U8 { unknown = 0, l2 = 1, l3 = 2, l2Transparent = 3 };
/// A newer platform may know more types; the agent then keeps the value that the chips have.
constexpr bool enumTakesAnyNumber(GrePayloadType) { return true; }

struct Status : Qel::Entity {
  QEL_ENTITY(Status);
  QEL_ENTITIES(Pelto::String, SessionStatus, sessionStatus);
  QEL_ATTR(GrePayloadType, grePayloadType);
  /// Some session stamps its copies with the time.
  QEL_ATTR(bool, timestampingEnabled);
};

}  // namespace Mirroring
