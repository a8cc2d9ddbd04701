#pragma once

#include "platform/framework/Entity.h"

namespace Qel {

/// The base of whatever reacts to changes. Its subscriptions end with it. One that a `Ptr` owns stays alive while a
/// handler of it runs, and hears nothing once its destruction has begun.
class Reactor : public Entity {
 public:
  explicit Reactor(String name = {});
  ~Reactor() override;

  /// While this is off no handler runs, here or in the reactors that follow this one. What is missed is not replayed.
  QEL_ATTR(bool, hasNotificationActive, true);

  /// Switches notifications on and off with those of `leader` from now on.
  void follow(const Reactor& leader);

  /// Calls `handler` after each change of `attribute`. It is a function or a member function of this reactor, and takes
  /// what the attribute's `onChange` offers.
  template <class A, class Handler>
  void watch(const A& attribute, Handler handler) {
    subscribe(attribute, [this, call = bound(handler)](const void* key, const void* old) {
      if (const Reaction reaction(*this); reaction.allowed) {
        A::notify(call, key, old);
      }
    });
  }

  /// Calls `handler` with the key when an entry of a map of entities comes, goes or is replaced, and when one of its
  /// listed attributes changes. The entries that are there already are watched, not reported. (ReactorPerEntry.h)
  template <class K, class E, class Handler, class... Attributes>
  void watchEntries(const Map<K, Pelto::Ptr<E>>& entries, Handler handler, Attributes... attributes);

  /// Ends all that `watch` and `watchEntries` began.
  void unwatchAll();

  /// `handler` as the callback of a task or a timer of this reactor, under the same rules as a notification.
  template <class Handler>
  std::function<void()> callback(Handler handler) {
    return guarded(bound(handler));
  }

 private:
  /// Holds the reactor while one of its handlers runs.
  struct Reaction {
    explicit Reaction(Reactor& reactor);

    Pelto::Ptr<Node> held;
    bool allowed;
  };

  template <class Handler>
  Handler bound(Handler handler) {
    return handler;
  }
  template <class Self, class Result, class... Args>
  auto bound(Result (Self::*handler)(Args...)) {
    return [self = static_cast<Self*>(this), handler](Args... args) { (self->*handler)(args...); };
  }
  template <class Self, class Result, class... Args>
  auto bound(Result (Self::*handler)(Args...) const) {
    return [self = static_cast<const Self*>(this), handler](Args... args) { (self->*handler)(args...); };
  }

  void subscribe(const Attribute& attribute, Attribute::Callback handler);
  std::function<void()> guarded(std::function<void()> handler);

  std::vector<Pelto::Subscription> subscriptions_;
  std::vector<Pelto::Ptr<Reactor>> entryWatchers_;
  Pelto::Subscription leader_;
};

}  // namespace Qel
