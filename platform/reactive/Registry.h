#pragma once

#include <map>

#include "platform/framework/Format.h"

namespace Oyx {

/// That an attribute of an entity's elements is kept up to date for a collection beside it: "a[].b" for "a[].c[]".
/// A machine that watches only the attribute relies on it, and asks the registry.
struct RegistryKey {
  const void* entity = nullptr;
  Pelto::String attribute;
  const void* dependsOnEntity = nullptr;
  Pelto::String dependsOn;

  static RegistryKey make(const Pelto::Ptr<const void>& entity, Pelto::String attribute,
                          const Pelto::Ptr<const void>& dependsOnEntity, Pelto::String dependsOn) {
    return {entity.get(), std::move(attribute), dependsOnEntity.get(), std::move(dependsOn)};
  }

  auto operator<=>(const RegistryKey&) const = default;
};

class GlobalState;

/// A record in the registry, there for as long as its holders keep it.
class RegistryAnchor {
 public:
  static Pelto::Ptr<RegistryAnchor> make(const Pelto::Ptr<const void>& entity, Pelto::String attribute,
                                         const Pelto::Ptr<const void>& dependsOnEntity, Pelto::String dependsOn);

  explicit RegistryAnchor(RegistryKey key);
  RegistryAnchor(const RegistryAnchor&) = delete;
  RegistryAnchor& operator=(const RegistryAnchor&) = delete;
  ~RegistryAnchor();

  const RegistryKey& key() const { return key_; }

 private:
  RegistryKey key_;
  /// That of the process that made it, which may have gone out of turn by the time the anchor goes.
  Pelto::Ptr<GlobalState> registry_;
};

/// What the stream machines of one process share.
class GlobalState {
 public:
  static GlobalState& get();

  /// Fatal if no anchor holds the key: the machine would miss changes.
  void checkRegistry(const RegistryKey& key) const;

 private:
  friend class RegistryAnchor;

  std::map<RegistryKey, int> anchors_;
};

}  // namespace Oyx
