#include "platform/framework/Publisher.h"

#include "platform/framework/Owner.h"
#include "platform/framework/Types.h"

namespace Pelto {
namespace {

U64 lastSerial = 0;

}  // namespace

/// A link of a publisher's list. Its subscription holds it, and so does each delivery that stands on it, which keeps a
/// running callback alive and the way to the next link open.
struct Subscriber {
  const Publisher* publisher;
  Publisher::Callback callback;
  Subscriber* next = nullptr;
  Subscriber* previous = this;  // the first link's is the last
  U64 serial = ++lastSerial;
  U32 holders = 1;
  bool ended = false;
  Owner::Claim claim;

  void link() {
    Subscriber*& first = publisher->first_;
    if (first) {
      previous = std::exchange(first->previous, this);
      previous->next = this;
    } else {
      first = this;
    }
  }

  void unlink() {
    Subscriber*& first = publisher->first_;
    (next ? next : first)->previous = previous;
    (first == this ? first : previous->next) = next;
  }

  void release() {
    if (--holders == 0) {
      if (publisher) {
        unlink();
      }
      delete this;
    }
  }
};

Subscription::~Subscription() {
  if (subscriber_) {
    subscriber_->ended = true;
    subscriber_->release();
  }
}

Subscription Publisher::subscribe(Callback callback) const {
  auto* subscriber = new Subscriber{this, std::move(callback)};
  subscriber->link();
  return Subscription(subscriber);
}

void Publisher::deliver(const void* key, const void* old) const noexcept {
  const U64 newest = lastSerial;
  Subscriber* subscriber = first_;
  ++subscriber->holders;
  while (subscriber) {
    if (!subscriber->ended && subscriber->serial <= newest && !subscriber->claim.cancelled()) {
      Owner::Scope scope(subscriber->claim.owner());
      subscriber->callback(key, old);
    }
    Subscriber* next = subscriber->next;
    if (next) {
      ++next->holders;
    }
    std::exchange(subscriber, next)->release();
  }
}

void Publisher::detachAll() {
  while (first_) {
    first_->publisher = nullptr;
    first_ = std::exchange(first_->next, nullptr);
  }
}

}  // namespace Pelto
