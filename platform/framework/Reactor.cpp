#include "platform/framework/Reactor.h"

namespace Qel {

Reactor::Reactor(String name) : Entity(std::move(name)) {}

Reactor::~Reactor() = default;

void Reactor::follow(const Reactor& leader) {
  leader_ = leader.hasNotificationActive.onChange([this](bool wasActive) { hasNotificationActiveIs(!wasActive); });
}

void Reactor::unwatchAll() {
  subscriptions_.clear();
  entryWatchers_.clear();
}

template <class... Args>
void Reactor::react(const std::function<void(Args...)>& handler, Args... args) {
  const std::weak_ptr<Node> self = weak_from_this();
  const auto held = self.lock();
  // An expired reference, unlike one that was never set, tells that the last holder has let go.
  const std::weak_ptr<Node> neverOwned;
  const bool dying = !held && (self.owner_before(neverOwned) || neverOwned.owner_before(self));
  if (hasNotificationActive() && !dying) {
    handler(args...);
  }
}

void Reactor::subscribe(const Attribute& attribute, Attribute::Callback handler) {
  subscriptions_.push_back(attribute.subscribe(
      [this, handler = std::move(handler)](const void* key, const void* old) { react(handler, key, old); }));
}

std::function<void()> Reactor::guarded(std::function<void()> handler) {
  return [this, handler = std::move(handler)] { react(handler); };
}

}  // namespace Qel
