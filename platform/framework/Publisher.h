#pragma once

#include <functional>
#include <utility>

namespace Pelto {

struct Subscriber;

/// Keeps a callback subscribed until it goes out of scope. It may outlive the publisher, and end during a delivery.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(Subscriber* subscriber) : subscriber_(subscriber) {}
  Subscription(Subscription&& other) noexcept : subscriber_(std::exchange(other.subscriber_, nullptr)) {}
  Subscription& operator=(Subscription other) noexcept {
    std::swap(subscriber_, other.subscriber_);
    return *this;
  }
  ~Subscription();

  explicit operator bool() const { return subscriber_ != nullptr; }

 private:
  Subscriber* subscriber_ = nullptr;
};

/// Tells subscribers of a change: at once, nested, and in the order in which they subscribed. One that subscribes
/// during a delivery has seen the change already and is not told of it. A callback must not throw.
class Publisher {
 public:
  /// Takes the changed key and the old value, each null where there is none.
  using Callback = std::function<void(const void* key, const void* old)>;

  Publisher() = default;
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;
  ~Publisher() {
    if (first_) {
      detachAll();
    }
  }

  Subscription subscribe(Callback callback) const;

 protected:
  /// A subscriber may destroy this publisher.
  void publish(const void* key, const void* old) const {
    if (first_) {
      deliver(key, old);
    }
  }

 private:
  friend struct Subscriber;

  void deliver(const void* key, const void* old) const noexcept;
  void detachAll();

  mutable Subscriber* first_ = nullptr;
};

/// An event that is no change of an attribute.
template <class Event>
class Signal : Publisher {
 public:
  template <class Handler>
  Subscription onEvent(Handler handler) const {
    return subscribe([handler](const void* event, const void*) { handler(*static_cast<const Event*>(event)); });
  }
  void raise(const Event& event) const { publish(&event, nullptr); }
};

}  // namespace Pelto
