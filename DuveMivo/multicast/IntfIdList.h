#pragma once

#include "platform/framework/Attribute.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve::Mivo {

/// A set of interfaces that can be shared. Every writer stores true.
struct IntfIdList : Pelto::Node {
  QEL_MAP(Vorin::IntfId, bool, intf);
};

}  // namespace Hardware::Duve::Mivo
