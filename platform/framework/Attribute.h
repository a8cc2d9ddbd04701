#pragma once

#include <map>
#include <memory_resource>
#include <set>
#include <type_traits>
#include <vector>

#include "platform/framework/Publisher.h"
#include "platform/framework/Types.h"

namespace Qel {

/// What all attributes share: they publish their real changes, after making them, and they can be frozen.
class Attribute : public Pelto::Publisher {
 protected:
  bool writable() const { return !frozen_ || !isFrozen(); }

 private:
  friend class Freeze;

  bool isFrozen() const;

  static const std::pmr::set<const Attribute*>* frozen_;
};

/// A single value.
template <class T>
class Attr : public Attribute {
 public:
  using Value = T;

  Attr() = default;
  explicit Attr(T initial) : value_(std::move(initial)) {}

  const T& operator()() const { return value_; }

  void is(T value) {
    if (!(value == value_) && writable()) {
      const T old = std::exchange(value_, std::move(value));
      publish(nullptr, &old);
    }
  }

  /// The handler takes the old value, or nothing.
  template <class Handler>
  Pelto::Subscription onChange(Handler handler) const {
    return subscribe([handler](const void*, const void* old) { notify(handler, nullptr, old); });
  }

  template <class Handler>
  static void notify(const Handler& handler, const void*, [[maybe_unused]] const void* old) {
    if constexpr (std::is_invocable_v<const Handler&, const T&>) {
      handler(*static_cast<const T*>(old));
    } else {
      handler();
    }
  }

 private:
  T value_{};
};

/// What sets and maps share. They iterate in ascending key order; to change one on the way, walk `keys()`.
template <class Container>
class Collection : public Attribute {
 public:
  using Key = typename Container::key_type;
  using Entry = typename Container::value_type;

  const Container& operator()() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool has(const Key& key) const { return entries_.contains(key); }

  /// Rises with every change.
  U32 version() const { return version_; }

  std::vector<Key> keys() const {
    std::vector<Key> result;
    result.reserve(size());
    for (const Entry& entry : entries_) {
      result.push_back(keyOf(entry));
    }
    return result;
  }

  /// The first key that is not below `from`; the very first if there is no `from`.
  std::optional<Key> keyFrom(const std::optional<Key>& from) const {
    return keyAt(from ? entries_.lower_bound(*from) : begin());
  }
  std::optional<Key> keyAfter(const Key& key) const { return keyAt(entries_.upper_bound(key)); }

  /// Whether there was an entry to delete.
  bool del(const Key& key) { return !extract(key).empty(); }

  void delAll() {
    for (const Key& key : keys()) {
      del(key);
    }
  }

  /// The handler takes the key, or nothing. A map's may take the key and a pointer to the old value, null for a new
  /// key.
  template <class Handler>
  Pelto::Subscription onChange(Handler handler) const {
    return subscribe([handler](const void* key, const void* old) { notify(handler, key, old); });
  }

  template <class Handler>
  static void notify(const Handler& handler, [[maybe_unused]] const void* key, [[maybe_unused]] const void* old) {
    if constexpr (std::is_invocable_v<const Handler&, const Key&>) {
      handler(*static_cast<const Key*>(key));
    } else if constexpr (std::is_invocable_v<const Handler&>) {
      handler();
    } else {
      handler(*static_cast<const Key*>(key), static_cast<const typename Container::mapped_type*>(old));
    }
  }

 protected:
  /// Removes the entry and publishes its removal; the result is empty if nothing was removed.
  typename Container::node_type extract(const Key& key) {
    const auto position = entries_.find(key);
    if (position == entries_.end() || !writable()) {
      return {};
    }
    auto removed = entries_.extract(position);
    if constexpr (isSet) {
      changed(removed.value(), nullptr);
    } else {
      changed(removed.key(), &removed.mapped());
    }
    return removed;
  }

  /// `key` must not lie in the collection: a subscriber may delete the entry.
  void changed(const Key& key, const void* old) {
    ++version_;
    publish(&key, old);
  }

  Container entries_;

 private:
  static constexpr bool isSet = std::is_same_v<Key, Entry>;

  static const Key& keyOf(const Entry& entry) {
    if constexpr (isSet) {
      return entry;
    } else {
      return entry.first;
    }
  }
  std::optional<Key> keyAt(typename Container::const_iterator position) const {
    return position == end() ? std::nullopt : std::optional<Key>(keyOf(*position));
  }

  U32 version_ = 0;
};

template <class K>
class Set : public Collection<std::set<K>> {
 public:
  void is(K key) {
    if (this->writable() && this->entries_.insert(key).second) {
      this->changed(key, nullptr);
    }
  }

  /// Becomes `wanted` by its differences, removals first.
  void assign(const std::set<K>& wanted) {
    for (const K& key : this->keys()) {
      if (!wanted.contains(key)) {
        this->del(key);
      }
    }
    for (const K& key : wanted) {
      is(key);
    }
  }
};

template <class K, class V>
class Map : public Collection<std::map<K, V>> {
 public:
  using Value = V;
  using Collection<std::map<K, V>>::operator();

  /// The value under `key`, or `V`'s default.
  V operator()(const K& key) const {
    const V* value = find(key);
    return value ? *value : V{};
  }

  /// Null if the key is absent; good until the next change.
  const V* find(const K& key) const {
    const auto position = this->entries_.find(key);
    return position == this->entries_.end() ? nullptr : &position->second;
  }

  std::optional<V> get(const K& key) const {
    const V* value = find(key);
    return value ? std::optional<V>(*value) : std::nullopt;
  }

  /// Deletes the entry under `key` and answers its value, or `V`'s default if there was none.
  V take(const K& key) {
    auto removed = this->extract(key);
    return removed ? std::move(removed.mapped()) : V{};
  }

  void is(K key, V value) {
    if (!this->writable()) {
      return;
    }
    const auto position = this->entries_.lower_bound(key);
    if (position == this->entries_.end() || key < position->first) {
      this->entries_.emplace_hint(position, key, std::move(value));
      this->changed(key, nullptr);
    } else if (!(position->second == value)) {
      const V old = std::exchange(position->second, std::move(value));
      this->changed(key, &old);
    }
  }
};

/// Tells a new entry its key: as its name, and in its `QEL_KEY` attribute if it has one.
template <class E, class K>
void keyIs([[maybe_unused]] E& entry, [[maybe_unused]] const K& key) {
  if constexpr (requires { entry.entityNameIs(key); }) {
    entry.entityNameIs(key);
  }
  if constexpr (requires { entry.qelKey().is(key); }) {
    entry.qelKey().is(key);
  }
}

/// A map whose values are entities.
template <class K, class E>
class Entities : public Map<K, Pelto::Ptr<E>> {
  using Base = Map<K, Pelto::Ptr<E>>;

 public:
  using Base::is;

  /// The entry under `key`; a new one is inserted empty.
  Pelto::Ptr<E> is(const K& key) {
    if (const auto* existing = this->find(key)) {
      return *existing;
    }
    auto entry = std::make_shared<std::remove_const_t<E>>();
    keyIs(*entry, key);
    is(key, entry);
    return entry;
  }
};

/// Tags the declaration on line `N` of a class, so that reflection finds the attributes in their order.
template <int N>
struct Line {};

}  // namespace Qel

// Each macro below declares one attribute `foo`: a member that reads as `foo()` or `foo(key)`, is watched as `foo` and
// named as `&Entity::foo`, and its mutators. These are templates only so that a file pays for those it calls. A type
// with a comma in its name needs an alias.

#define QEL_REFLECT(name)                                          \
  template <class Visitor>                                         \
  void qelReflect(::Qel::Line<__LINE__>, Visitor& visitor) const { \
    visitor(#name, name);                                          \
  }

#define QEL_COLLECTION(K, name)            \
  QEL_REFLECT(name)                        \
  template <class = void>                  \
  bool name##Has(const K& qelKey_) const { \
    return name.has(qelKey_);              \
  }                                        \
  template <class = void>                  \
  bool name##Del(const K& qelKey_) {       \
    return name.del(qelKey_);              \
  }                                        \
  template <class = void>                  \
  void name##DelAll() {                    \
    name.delAll();                         \
  }

/// A value, with an optional default: `foo()`, `fooIs(value)`. A pointer to an entity is a value too.
#define QEL_ATTR(T, name, ...)     \
  QEL_REFLECT(name)                \
  template <class = void>          \
  void name##Is(T qelValue_) {     \
    name.is(std::move(qelValue_)); \
  }                                \
  ::Qel::Attr<T> name { __VA_OPT__(T(__VA_ARGS__)) }

/// The key under which the entity stands in its collection, set before it is inserted: `foo()`.
#define QEL_KEY(T, name)                    \
  ::Qel::Attr<T>& qelKey() { return name; } \
  QEL_ATTR(T, name)

/// A set: `foo()`, `fooHas(key)`, `fooIs(key)`, `fooDel(key)`, `fooDelAll()`.
#define QEL_SET(K, name)            \
  QEL_COLLECTION(K, name)           \
  template <class = void>           \
  void name##Is(const K& qelKey_) { \
    name.is(qelKey_);               \
  }                                 \
  ::Qel::Set<K> name

/// A map of values: like a set, with `foo(key)`, `foo.get(key)` and `fooIs(key, value)`; `foo.take(key)` deletes and
/// answers what it deleted.
#define QEL_MAP(K, V, name)                      \
  QEL_COLLECTION(K, name)                        \
  template <class = void>                        \
  void name##Is(const K& qelKey_, V qelValue_) { \
    name.is(qelKey_, std::move(qelValue_));      \
  }                                              \
  ::Qel::Map<K, V> name

/// A map of entities: `foo(key)` is null if absent, `fooIs(key)` finds or makes one, `fooIs(key, entity)` puts one in.
#define QEL_ENTITIES(K, E, name)                               \
  QEL_COLLECTION(K, name)                                      \
  template <class = void>                                      \
  ::Pelto::Ptr<E> name##Is(const K& qelKey_) {                 \
    return name.is(qelKey_);                                   \
  }                                                            \
  template <class = void>                                      \
  void name##Is(const K& qelKey_, ::Pelto::Ptr<E> qelValue_) { \
    name.is(qelKey_, std::move(qelValue_));                    \
  }                                                            \
  ::Qel::Entities<K, E> name
