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

Reactor::Reaction::Reaction(Reactor& reactor) : allowed(reactor.hasNotificationActive()) {
  const std::weak_ptr<Node> self = reactor.weak_from_this();
  held = self.lock();
  // An expired reference, unlike one that was never set, tells that the last holder has let go.
  if (const std::weak_ptr<Node> neverOwned; !held && (self.owner_before(neverOwned) || neverOwned.owner_before(self))) {
    allowed = false;
  }
}

void Reactor::subscribe(const Attribute& attribute, Attribute::Callback handler) {
  subscriptions_.push_back(attribute.subscribe(std::move(handler)));
}

std::function<void()> Reactor::guarded(std::function<void()> handler) {
  return [this, handler = std::move(handler)] {
    if (const Reaction reaction(*this); reaction.allowed) {
      handler();
    }
  };
}

}  // namespace Qel
