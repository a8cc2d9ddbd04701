#pragma once

#include "platform/framework/Format.h"

namespace Nox {

/// Names one ACL as it is applied. The default stands for no ACL.
struct AclKey {
  Pelto::String name;
  U8 aclType = 0;
  U8 direction = 0;
  U8 feature = 0;
  U32 scope = 0x0FFF0000;
  Pelto::String group = "aclGroupDefault";

  QEL_FIELDS(name, aclType, direction, feature, scope, group);
  auto operator<=>(const AclKey&) const = default;
};

}  // namespace Nox
