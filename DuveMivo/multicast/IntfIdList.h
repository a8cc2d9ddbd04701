#pragma once

#include "platform/framework/Attribute.h"
#include "platform/framework/IntfId.h"

namespace Hardware::Duve::Mivo {

/// A set of interfaces that can be shared. Every writer stores true.
struct IntfIdList : Pelto::Node {
  QEL_MAP(Vorin::IntfId, bool, intf);

  /// Whether both hold the same interfaces. `other` must be given, and every entry of this list must be true.
  bool isEqual(const IntfIdList* other) const;
  /// "[ Ethernet1, Ethernet2, ]"; "[ ]" when empty.
  Pelto::String toString() const;
};

inline Pelto::Ptr<IntfIdList> intfIdListFactory() { return std::make_shared<IntfIdList>(); }

}  // namespace Hardware::Duve::Mivo
