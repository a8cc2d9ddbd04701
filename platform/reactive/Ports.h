/*
 * Connects watched attributes and collections to streams or to child reactors. A change arrives
 * through the callback that a port registers with its reactor, while a scan reaches the same data
 * through `visit`, after `seek` where there is a collection. Ports with streams send keys and
 * current values through `Feeds`; ports with children leave the making and replacing of a child to
 * the reactor's `updateChild`. On retirement `replayDeletion` sends empty values or retires the
 * children. Ports refer to their feeds and plans without owning them, so those must outlive the
 * ports.
 */
#pragma once

#include <algorithm>

#include "platform/reactive/InputStateMachine.h"

// The four ways in which a reactor watches an attribute. Input.h declares them.

namespace Oyx::Gen {

/// The streams of one edge, each behind a function that takes all that the edge knows and passes on what the stream
/// wants.
template <class... Event>
class Feeds {
 public:
  template <class... Streams>
  explicit Feeds(Streams&... streams) : streams_{&streams...}, feeds_{feedOf(streams)...} {
    for (std::size_t slot = 0; slot < streams_.size(); ++slot) {
      byDescendingIndex_.push_back(slot);
    }
    // Streams with scan indexes 0, 2 and 1 give the slots 1, 2, 0. The slots themselves keep the
    // order in which the streams were passed, and the order among equal indexes is not defined.
    std::ranges::sort(byDescendingIndex_, std::greater(),
                      [this](std::size_t slot) { return streams_[slot]->scanIndex(); });
  }

  const std::vector<ScannedStream*>& streams() const { return streams_; }
  const std::vector<std::size_t>& byDescendingIndex() const { return byDescendingIndex_; }
  std::size_t size() const { return streams_.size(); }

  // Joins the reactor's keys and the rest into one argument list: keys (a, b) with the rest (k, v)
  // call the feed as (a, b, k, v). `slot` is not checked against `size()`.
  template <class... Keys, class... Rest>
  void send(std::size_t slot, const std::tuple<Keys...>& keys, const Rest&... rest) const {
    std::apply([&](const Keys&... key) { feeds_[slot](key..., rest...); }, keys);
  }

 private:
  using Feed = std::function<void(const Event&...)>;

  // The stream gets the leading arguments, as many as its arity. With the event (a, k, v), a
  // stream of arity 2 gets a and k and never sees the value. The stream is held by reference and
  // must outlive the feed.
  template <class Stream>
  static Feed feedOf(Stream& stream) {
    static_assert(Stream::arity <= sizeof...(Event), "the stream takes more than this input has to give");
    return [&stream](const Event&... event) {
      [&stream]<std::size_t... I>([[maybe_unused]] const auto& all, std::index_sequence<I...>) {
        stream(std::get<I>(all)...);
      }
      (std::tie(event...), std::make_index_sequence<Stream::arity>());
    };
  }

  std::vector<ScannedStream*> streams_;
  std::vector<Feed> feeds_;
  std::vector<std::size_t> byDescendingIndex_;
};

/// What a stream is told of an element, in each case false, empty or null once it has gone.
template <class K>
bool elementValue(const Qel::Set<K>& set, const K& key) {
  return set.has(key);
}
// A map of pointers matches this overload too, but the next one is more specialized and wins, so
// its streams get a plain pointer instead of an optional.
template <class K, class V>
std::optional<V> elementValue(const Qel::Map<K, V>& map, const K& key) {
  return map.get(key);
}
template <class K, class E>
Pelto::Ptr<const E> elementValue(const Qel::Map<K, Pelto::Ptr<E>>& map, const K& key) {
  return map(key);
}
template <class C>
using ElementValue = decltype(elementValue(std::declval<const C&>(), std::declval<const typename C::Key&>()));

/// Plain attributes, reported together as one `Value` whichever of them changes.
template <class Value, class... Keys>
class ValuesPort final : public Port {
 public:
  ValuesPort(InputStateMachine& reactor, const Feeds<Keys..., Value>& feeds,
             std::initializer_list<const Qel::Attribute*> attributes, std::function<Value()> read)
      : Port(reactor), feeds_(feeds), read_(std::move(read)) {
    for (const Qel::Attribute* attribute : attributes) {
      // The callback ignores which attribute changed. Each visit calls `read_` afresh, so if one
      // stream's stage changes an attribute, the next stream is given the newer value.
      reactor.watch(*attribute, [this](const void*) {
        for (const std::size_t slot : feeds_.byDescendingIndex()) {
          visit(slot);
        }
      });
    }
  }

  Shape shape() const override { return Shape::values; }

  Pelto::Ptr<InputStateMachine> visit(std::size_t scan) override {
    if (!reactor_.retired()) {
      feeds_.send(scan, reactor_.keys<Keys...>(), read_());
    }
    return nullptr;
  }

  // Only a child reactor reports its end to the streams, as a default-constructed `Value` under
  // its keys; for a top-level one the loop does not run at all.
  void replayDeletion() override {
    for (std::size_t slot = 0; slot < feeds_.size() && !reactor_.isTopLevel(); ++slot) {
      feeds_.send(slot, reactor_.keys<Keys...>(), Value());
    }
  }

 private:
  const Feeds<Keys..., Value>& feeds_;
  std::function<Value()> read_;
};

/// A collection, with a bookmark for each scan. It is a key, so the collection may change between two steps.
template <class C>
class CollectionPort : public Port {
 public:
  Shape shape() const override { return Shape::collection; }
  std::size_t size() const override { return collection_.size(); }

  // `Seek::next` needs a bookmark that is set, so it may follow only a seek that answered true.
  // With keys 1, 3, 5 and the bookmark at 3, it moves to 5 even if 3 has been deleted meanwhile.
  // At the end the bookmark is left empty and the answer is false.
  bool seek(std::size_t scan, Seek where) override {
    std::optional<Key>& bookmark = bookmarks_[scan];
    bookmark = where == Seek::next ? collection_.keyAfter(*bookmark)
                                   : collection_.keyFrom(where == Seek::bookmark ? bookmark : std::nullopt);
    return bookmark.has_value();
  }

 protected:
  using Key = typename C::Key;

  CollectionPort(InputStateMachine& reactor, const C& collection, std::size_t scanCount)
      : Port(reactor), collection_(collection), bookmarks_(scanCount) {}

  const C& collection_;
  std::vector<std::optional<Key>> bookmarks_;
};

/// A collection whose elements go to streams.
template <class C, class... Keys>
class ItemsPort final : public CollectionPort<C> {
  using Key = typename C::Key;

 public:
  using ItemFeeds = Feeds<Keys..., Key, ElementValue<C>>;

  /// `entity` only names the collection in a failure.
  ItemsPort(InputStateMachine& reactor, const Qel::Entity* entity, const C& collection, const ItemFeeds& feeds)
      : CollectionPort<C>(reactor, collection, feeds.size()), entity_(entity), feeds_(feeds) {
    reactor.watch(collection, [this](const void* key) {
      for (const std::size_t slot : feeds_.byDescendingIndex()) {
        report(slot, *static_cast<const Key*>(key));
      }
    });
  }

  // The bookmark is dereferenced unchecked, so the last `seek` of this scan must have answered
  // true.
  Pelto::Ptr<InputStateMachine> visit(std::size_t scan) override {
    report(scan, *this->bookmarks_[scan]);
    return nullptr;
  }

  void replayDeletion() override {
    // Until the first pass is over the streams are not on, so there is nothing to take back.
    if (!this->reactor_.machine().initialScanDone()) {
      return;
    }
    // The replay can name only keys that are still in the collection. A key removed without a
    // notification would never have its deletion sent, and the version shows such a change.
    if (version_ != this->collection_.version()) {
      InputStateMachine::missedNotifications(entity_, this->collection_);
    }
    for (const Key& key : this->collection_.keys()) {
      for (std::size_t slot = 0; slot < feeds_.size(); ++slot) {
        feeds_.send(slot, keys(), key, ElementValue<C>());
      }
    }
  }

 private:
  const std::tuple<Keys...>& keys() const { return this->reactor_.template keys<Keys...>(); }

  // A deletion is still reported once the reactor has retired: the replay no longer found the key.
  void report(std::size_t slot, const Key& key) {
    // After retirement a change to a key that is still present is dropped, since the replay covers
    // that key. A key that is gone passes, and `elementValue` then gives the empty value.
    if (!this->reactor_.retired() || !this->collection_.has(key)) {
      this->reactor_.trace(8, "handle", "k: {}", key);
      // Taken before the send, so that a change made by a stage during the send counts only once
      // its own notification arrives.
      version_ = this->collection_.version();
      feeds_.send(slot, keys(), key, elementValue(this->collection_, key));
    }
  }

  const Qel::Entity* entity_;
  const ItemFeeds& feeds_;
  U32 version_ = this->collection_.version();
};

/// A collection of entities, with a child reactor for each that is a `Child`.
template <class C, class Child, class... Keys>
class EachPort final : public CollectionPort<C> {
  using Key = typename C::Key;

 public:
  EachPort(InputStateMachine& reactor, const C& collection, const Plan& plan, std::size_t scanCount)
      : CollectionPort<C>(reactor, collection, scanCount), plan_(plan) {
    reactor.watch(collection, [this](const void* key) { update(*static_cast<const Key*>(key)); });
  }

  Pelto::Ptr<InputStateMachine> visit(std::size_t scan) override { return update(*this->bookmarks_[scan]); }

  void replayDeletion() override {
    // Each child leaves the map before it retires, so a call that leads back here does not find
    // it. Starting from `begin()` every time keeps the loop valid if the map changes meanwhile,
    // and the extracted node keeps the child alive during the call.
    while (!children_.empty()) {
      children_.extract(children_.begin()).mapped()->retire();
    }
  }

 private:
  Pelto::Ptr<InputStateMachine> update(const Key& key) {
    this->reactor_.trace(8, "handle", "k: {}", key);
    // An element that is not a `Child` casts to null and so looks the same as a missing one. The
    // functions refer to `key` and to locals of this call, so they must not be used after it
    // returns.
    return this->reactor_.updateChild(
        plan_, {.element = [&] { return std::dynamic_pointer_cast<const Child>(this->collection_(key)); },
                .get =
                    [&] {
                      const auto child = children_.find(key);
                      return child == children_.end() ? nullptr : child->second;
                    },
                .set = [&](auto child) { child ? void(children_[key] = child) : void(children_.erase(key)); },
                .keys =
                    [&] {
                      // The child's keys are the parent's with its own appended: parent keys (10)
                      // and key 7 give (10, 7).
                      return std::make_shared<std::tuple<Keys..., Key>>(
                          std::tuple_cat(this->reactor_.template keys<Keys...>(), std::tuple(key)));
                    }});
  }

  const Plan& plan_;
  // Holds no null pointers: setting a null child erases its key.
  std::map<Key, Pelto::Ptr<InputStateMachine>> children_;
};

/// A pointer attribute, with a child reactor for the entity that it points to. The child has its parent's keys.
template <class Stored, class... Keys>
class PointerPort final : public Port {
 public:
  PointerPort(InputStateMachine& reactor, const Qel::Attr<Pelto::Ptr<Stored>>& pointer, const Plan& plan)
      : Port(reactor), pointer_(pointer), plan_(plan) {
    reactor.watch(pointer, [this](const void*) { visit(0); });
  }

  Shape shape() const override { return Shape::pointer; }

  // There is one position only, so the scan number is ignored and a notification can pass 0.
  Pelto::Ptr<InputStateMachine> visit(std::size_t) override {
    reactor_.trace(8, "handle", "");
    return reactor_.updateChild(
        plan_, {.element = [this] { return pointer_(); },
                .get = [this] { return child_; },
                .set = [this](auto child) { child_ = child; },
                .keys = [this] { return std::make_shared<std::tuple<Keys...>>(reactor_.keys<Keys...>()); }});
  }

  void replayDeletion() override {
    // `child_` is cleared before the child retires, so a call back into this port finds none; the
    // local pointer keeps the child alive until `retire` returns.
    if (const auto child = std::exchange(child_, nullptr)) {
      child->retire();
    }
  }

 private:
  const Qel::Attr<Pelto::Ptr<Stored>>& pointer_;
  const Plan& plan_;
  Pelto::Ptr<InputStateMachine> child_;
};

}  // namespace Oyx::Gen
