#pragma once

#include "platform/reactive/Ports.h"

namespace Oyx {

/// Declares what the reactors of one class watch in their entity, an `E` reached by way of `Keys`. A stream gets those
/// keys first, then what each function below says. When an element leaves its collection, or is replaced there, its
/// reactor sends the deletion of all that it has reported: for its children first, then in the order declared.
template <class E, class... Keys>
class Input final : public Gen::Plan {
 public:
  explicit Input(Pelto::String reactorName, bool keyed = false) : Plan(std::move(reactorName)), keyed_(keyed) {}

  /// Each element of a collection: its key, then `bool` present for a set, `std::optional<V>` for a map of values, or
  /// `Ptr<const V>` for a map of entities. Name all the streams of one collection in one call.
  template <class C, class Owner, class... Streams>
  Input& items(C Owner::*collection, Streams&... streams) {
    using Port = Gen::ItemsPort<C, Keys...>;
    const auto feeds = std::make_shared<typename Port::ItemFeeds>(streams...);
    return add(feeds->streams(), [=](Gen::InputStateMachine& reactor) {
      const E& entity = *reactor.entity<E>();
      const Qel::Entity* reflected = nullptr;
      if constexpr (std::is_base_of_v<Qel::Entity, E>) {
        reflected = &entity;
      }
      return std::make_unique<Port>(reactor, reflected, entity.*collection, *feeds);
    });
  }

  /// One plain attribute: `std::optional<T>`, empty once the entity has gone.
  template <class T, class Owner, class... Streams>
  Input& attr(Qel::Attr<T> Owner::*attribute, Streams&... streams) {
    const auto feeds = std::make_shared<Gen::Feeds<Keys..., std::optional<T>>>(streams...);
    return add(feeds->streams(), [=](Gen::InputStateMachine& reactor) {
      const Qel::Attr<T>& watched = (*reactor.entity<E>()).*attribute;
      return std::unique_ptr<Gen::Port>(new Gen::ValuesPort<std::optional<T>, Keys...>(
          reactor, *feeds, {&watched}, [&watched] { return std::optional<T>(watched()); }));
    });
  }

  /// A group of attributes, one event whichever changes: `Ptr<const E>`, null once the entity has gone.
  template <class Stream, class... Attributes>
  Input& attrs(Stream& stream, Attributes... attributes) {
    const auto feeds = std::make_shared<Gen::Feeds<Keys..., Pelto::Ptr<const E>>>(stream);
    return add(feeds->streams(), [=](Gen::InputStateMachine& reactor) {
      const E& entity = *reactor.entity<E>();
      return std::unique_ptr<Gen::Port>(new Gen::ValuesPort<Pelto::Ptr<const E>, Keys...>(
          reactor, *feeds, {&(entity.*attributes)...}, [&reactor] { return reactor.entity<E>(); }));
    });
  }

  /// A child reactor for each entity of a map, or with `each<T>` for each that is a `T`. Answers the child's
  /// declaration, whose keys end in the element's.
  template <class Only = void, class C, class Owner>
  auto& each(C Owner::*collection, Pelto::String childName) {
    using Child = std::remove_const_t<std::conditional_t<std::is_void_v<Only>, typename C::Value::element_type, Only>>;
    const auto plan = std::make_shared<Input<Child, Keys..., typename C::Key>>(std::move(childName), true);
    edges.push_back({.children = plan, .open = [=](Gen::InputStateMachine& reactor) {
                       return std::make_unique<Gen::EachPort<C, Child, Keys...>>(
                           reactor, (*reactor.entity<E>()).*collection, *plan,
                           Gen::Edge{.children = plan}.scannedStreams().size());
                     }});
    return *plan;
  }

  /// A child reactor for the entity that an attribute points to, while it does. Answers the child's declaration.
  template <class Stored, class Owner>
  auto& through(Qel::Attr<Pelto::Ptr<Stored>> Owner::*pointer, Pelto::String childName) {
    const auto plan = std::make_shared<Input<std::remove_const_t<Stored>, Keys...>>(std::move(childName));
    edges.push_back({.children = plan, .open = [=](Gen::InputStateMachine& reactor) {
                       return std::make_unique<Gen::PointerPort<Stored, Keys...>>(
                           reactor, (*reactor.entity<E>()).*pointer, *plan);
                     }});
    return *plan;
  }

 private:
  Input& add(std::vector<ScannedStream*> streams, decltype(Gen::Edge::open) open) {
    edges.push_back({.streams = std::move(streams), .open = std::move(open)});
    return *this;
  }

  Pelto::String keyText([[maybe_unused]] const void* keys) const override {
    if constexpr (sizeof...(Keys) > 0) {
      if (keyed_) {
        return Qel::valueToString(std::get<sizeof...(Keys) - 1>(*static_cast<const std::tuple<Keys...>*>(keys)));
      }
    }
    return {};
  }

  bool keyed_;
};

template <class E>
Input<std::remove_const_t<E>>& Machine::input(Pelto::String reactorName, const Pelto::Ptr<E>& entity) {
  QEL_ASSERT_AS(entity, "en()", "Sm args can only be null if marked as Optional in the SM type declaration");
  return optionalInput(std::move(reactorName), entity);
}

template <class E>
Input<std::remove_const_t<E>>& Machine::optionalInput(Pelto::String reactorName, const Pelto::Ptr<E>& entity) {
  const auto plan = std::make_shared<Input<std::remove_const_t<E>>>(std::move(reactorName));
  roots_.push_back({.plan = plan, .entity = entity});
  return *plan;
}

}  // namespace Oyx
