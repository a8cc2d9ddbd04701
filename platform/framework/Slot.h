#pragma once

#include "platform/framework/Reactor.h"

namespace Qel {

namespace Impl {

/// Appends what tells `argument` from another: an object's address, a value's content. Answers false for a type that
/// has neither, which then never counts as the same.
template <class T>
bool appendIdentity(String& identity, const T& argument) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    identity += Qel::format("{}:{}", std::string_view(argument).size(), argument);
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    identity += fmt::format("{};", static_cast<const void*>(argument));
  } else if constexpr (requires { argument.use_count(); }) {
    return appendIdentity(identity, argument.get());
  } else if constexpr (std::is_base_of_v<Pelto::Node, T>) {
    return appendIdentity(identity, &argument);
  } else if constexpr (HasFields<T>) {
    return std::apply([&](const auto&... field) { return (appendIdentity(identity, field) && ...); },
                      argument.qelFields());
  } else if constexpr (std::is_scalar_v<T> || NumberWrapper<T> || HasStringValue<T>) {
    return appendIdentity(identity, valueToString(argument));
  } else {
    return false;
  }
  return true;
}

}  // namespace Impl

class SlotBase : public Attribute {
 public:
  bool filled() const { return child_ != nullptr; }
  /// The child, when it was made here and is an entity; reflection visits it.
  const Entity* entityChild() const { return entity_; }

 protected:
  explicit SlotBase(const Reactor* owner) : owner_(owner) {}
  explicit SlotBase(const void*) {}

  void fill(Pelto::Ptr<void> child, Reactor* reactor, std::optional<String> identity);
  Pelto::Ptr<void> take();

  Pelto::Ptr<void> child_;
  std::optional<String> identity_;
  const Entity* entity_ = nullptr;

 private:
  const Reactor* owner_ = nullptr;
  Reactor* reactor_ = nullptr;
};

/// An owner's place for one child, which may be of an incomplete type. If both are reactors, the child's notifications
/// go on and off with the owner's.
template <class T>
class Slot : public SlotBase {
 public:
  template <class Owner>
  explicit Slot(const Owner* owner) : SlotBase(owner) {}

  Pelto::Ptr<T> operator()() const { return std::static_pointer_cast<T>(child_); }

  /// Keeps the child if it was made from the same arguments. Otherwise makes a new one and then releases the old. A
  /// struct of inputs is compared by its `QEL_FIELDS`.
  template <class... Args>
  Pelto::Ptr<T> is(Args&&... args) {
    String identity;
    const bool comparable = (Impl::appendIdentity(identity, args) && ...);
    if (!filled() || !comparable || identity_ != identity) {
      auto child = std::make_shared<T>(std::forward<Args>(args)...);
      Reactor* reactor = nullptr;
      if constexpr (std::is_base_of_v<Reactor, T>) {
        reactor = child.get();
      }
      fill(child, reactor, comparable ? std::optional(identity) : std::nullopt);
      if constexpr (std::is_base_of_v<Entity, T>) {
        entity_ = child.get();
      }
    }
    return (*this)();
  }

  /// Takes a child that somebody else has made. Its notifications stay its own affair.
  void store(Pelto::Ptr<T> child) { fill(std::move(child), nullptr, std::nullopt); }

  /// Calls a member function of the child, if there is one, and holds the child meanwhile.
  template <class Function, class... Args>
  void ifFilled(Function function, Args&&... args) const {
    if (const Pelto::Ptr<T> child = (*this)()) {
      std::invoke(function, *child, std::forward<Args>(args)...);
    }
  }

  /// Takes the child out, with its notifications off.
  Pelto::Ptr<T> del() { return std::static_pointer_cast<T>(take()); }
};

}  // namespace Qel

/// A child `foo`: `foo()`, `fooIs(constructor arguments)`, `fooDel()`.
#define QEL_SLOT(T, name)                        \
  QEL_REFLECT(name)                              \
  template <class... Args>                       \
  ::Pelto::Ptr<T> name##Is(Args&&... args) {     \
    return name.is(std::forward<Args>(args)...); \
  }                                              \
  template <class = void>                        \
  ::Pelto::Ptr<T> name##Del() {                  \
    return name.del();                           \
  }                                              \
  ::Qel::Slot<T> name { this }
