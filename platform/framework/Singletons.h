#pragma once

#include <typeindex>
#include <utility>
#include <vector>

#include "platform/framework/Types.h"

namespace Pelto {

/// At most one object of each type, made on first use and released in the reverse order.
class Singletons {
 public:
  Singletons() = default;
  Singletons(const Singletons&) = delete;
  ~Singletons() { clear(); }

  template <class T>
  Ptr<T> get() {
    for (const auto& [type, object] : objects_) {
      if (type == typeid(T)) {
        return std::static_pointer_cast<T>(object);
      }
    }
    auto object = std::make_shared<T>();
    objects_.emplace_back(typeid(T), object);
    return object;
  }

  void clear() {
    while (!objects_.empty()) {
      const Ptr<void> last = std::move(objects_.back().second);
      objects_.pop_back();
    }
  }

 private:
  std::vector<std::pair<std::type_index, Ptr<void>>> objects_;
};

}  // namespace Pelto
