#pragma once

#include "platform/duve/SnifProfile.h"
#include "platform/entities/NoxAclKey.h"
#include "platform/framework/Entity.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve {

/// A source whose transmitted packets an egress ACL filters before they are mirrored to the session.
struct MirrorSessionAndSrcInfo {
  Pelto::String session;
  Vorin::IntfId intf;
  Nox::AclKey aclKey;

  QEL_FIELDS(session, intf, aclKey);
  auto operator<=>(const MirrorSessionAndSrcInfo&) const = default;
};

/// What the ACL programming asks of egress mirroring.
struct MirrorAclConfig : Qel::Entity {
  QEL_ENTITY(MirrorAclConfig);
  QEL_SET(MirrorSessionAndSrcInfo, filteredTxMirrorInfo);
  /// The sessions that egress ACLs mirror to, each with the ACLs that name it.
  QEL_MAP(Pelto::String, std::set<Nox::AclKey>, egressMirroringSession);
};

/// The egress PMF profile of each session, which the egress ACLs' actions carry.
struct MirrorEgressAclStatus : Qel::Entity {
  QEL_ENTITY(MirrorEgressAclStatus);
  QEL_MAP(Pelto::String, EpmfMirrorProfile, epmfMirrorProfileInfo);
};

}  // namespace Hardware::Duve
