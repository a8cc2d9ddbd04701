#pragma once

#include "platform/framework/Entity.h"

namespace Acl {

/// The address family that an ACL matches.
enum AclType : U8 { aclTypeIpv4 = 0, aclTypeIpv6 = 1, aclTypeMac = 2 };

/// "ip", "ipv6", "mac", or the number of another type.
Pelto::String stringValue(AclType aclType);

/// The settings of the ACLs of one type.
struct AclTypeConfig : Qel::Entity {
  QEL_ENTITY(AclTypeConfig);
  QEL_KEY(AclType, aclType);
};

/// What a policy machine keeps of the ACLs that it makes.
struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ENTITIES(AclType, AclTypeConfig, config);

  Pelto::Ptr<AclTypeConfig> configIs(AclType aclType) { return config.is(aclType); }
};

}  // namespace Acl
