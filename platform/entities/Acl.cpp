/*
 * Defines the ACL entities and gives each known ACL type the word that stands for it in text.
 */
#include "platform/entities/Acl.h"

#include "platform/framework/Reflection.h"

namespace Acl {

QEL_DEFINE(AclTypeConfig);
QEL_DEFINE(Config);

Pelto::String stringValue(AclType aclType) {
  switch (aclType) {
    case aclTypeIpv4: return "ip";
    case aclTypeIpv6: return "ipv6";
    case aclTypeMac: return "mac";
    default: return std::to_string(aclType);
  }
}

}  // namespace Acl
