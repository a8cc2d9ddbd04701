#pragma once

#include "platform/framework/Entity.h"

namespace Qel {

/// A directory: entities of any type, by name.
struct Dir : Entity {
  QEL_ENTITY(Dir);
  QEL_MAP(String, Pelto::Ptr<Entity>, entityPtr);

  /// The child of that name; null if there is none or it is no `T`.
  template <class T>
  Pelto::Ptr<T> entity(const String& childName) const {
    return std::dynamic_pointer_cast<T>(entityPtr(childName));
  }

  /// The `T` of that name, made if there is none.
  template <class T>
  Pelto::Ptr<T> entityIs(const String& childName) {
    auto child = entity<T>(childName);
    if (!child) {
      child = std::make_shared<T>(childName);
      entityPtrIs(childName, child);
    }
    return child;
  }
};

}  // namespace Qel
