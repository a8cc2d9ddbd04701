#pragma once

#include <map>

#include "platform/framework/Format.h"
#include "platform/framework/IntfId.h"

namespace Mirroring {

/// A list of interfaces, passed by value. Every writer stores true.
struct IntfList {
  std::map<Vorin::IntfId, bool> intf{};

  QEL_FIELDS(intf);
  bool operator==(const IntfList&) const = default;

  void intfIs(Vorin::IntfId intfId, bool flag) { intf.insert_or_assign(intfId, flag); }
};

}  // namespace Mirroring
