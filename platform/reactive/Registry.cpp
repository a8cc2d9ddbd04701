#include "platform/reactive/Registry.h"

#include "platform/framework/Assert.h"
#include "platform/framework/Process.h"

namespace Oyx {

Pelto::Ptr<RegistryAnchor> RegistryAnchor::make(const Pelto::Ptr<const void>& entity, Pelto::String attribute,
                                                const Pelto::Ptr<const void>& dependsOnEntity,
                                                Pelto::String dependsOn) {
  return std::make_shared<RegistryAnchor>(
      RegistryKey::make(entity, std::move(attribute), dependsOnEntity, std::move(dependsOn)));
}

RegistryAnchor::RegistryAnchor(RegistryKey key)
    : key_(std::move(key)), registry_(AgentBase::Process::current().instance<GlobalState>()) {
  ++registry_->anchors_[key_];
}

RegistryAnchor::~RegistryAnchor() {
  auto& anchors = registry_->anchors_;
  if (const auto anchor = anchors.find(key_); anchor != anchors.end() && --anchor->second == 0) {
    anchors.erase(anchor);
  }
}

GlobalState& GlobalState::get() { return *AgentBase::Process::current().instance<GlobalState>(); }

void GlobalState::checkRegistry(const RegistryKey& key) const {
  QEL_ASSERT(anchors_.contains(key), "nothing keeps " << key.attribute << " up to date for " << key.dependsOn);
}

}  // namespace Oyx
