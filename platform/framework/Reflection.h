#pragma once

#include <algorithm>
#include <memory_resource>
#include <set>
#include <utility>

#include "platform/framework/Codec.h"
#include "platform/framework/Entity.h"
#include "platform/framework/Slot.h"

// Reading and writing entities by attribute name. Only .cpp files include this header.

namespace Qel {

using ChildVisitor = std::function<void(const Entity&)>;

/// What reflection can do with one kind of attribute.
struct AttributeOps {
  Value (*read)(const Attribute&);
  void (*patch)(Attribute&, const Value& change);
  /// Takes the value that the same attribute has in a new entity.
  void (*reset)(Attribute&, const Attribute& fresh);
  /// Visits the entities that the attribute points to.
  void (*visitChildren)(const Attribute&, const ChildVisitor&);
  /// The first `{}` of an expected value of the attribute that matches every value (`findVacuous`); null if none.
  const Value* (*findVacuous)(const Value& expected);
  /// An expected value of the attribute with its keys as a patch reads them (`keysAsRead`).
  Value (*keysAsRead)(Value expected);
};

struct AttributeRef {
  std::string_view name;
  const Attribute& attribute;
  const AttributeOps& ops;

  Value read() const { return ops.read(attribute); }
};

/// The entity as a map of its attributes.
Value read(const Entity& entity);

/// Applies `change` as a JSON merge patch, in the order written. Throws `ValueError` at the first thing that does not
/// fit, and keeps what came before it: try a doubtful patch on a spare entity first.
void patch(Entity& entity, const Value& change);

/// The first `{}` of `expected`, an expected value of an entity of `entity`'s type, that matches every value that can
/// stand there, and so checks nothing: see `findVacuous` of Codec.h. An entity that an attribute points to may be
/// absent, and an entity of a collection missing, so `{}` there checks that it is there. Null if there is none.
const Value* findVacuous(const Entity& entity, const Value& expected);

/// `expected`, an expected value of an entity of `entity`'s type, with each key that it names written as a patch reads
/// it: see `keysAsRead` of Codec.h. An attribute that the type lacks stays as written. Throws `ValueError`.
Value keysAsRead(const Entity& entity, Value expected);

/// While it lives, the attributes of the given entities, and of all that they point to, ignore writes.
class Freeze {
 public:
  explicit Freeze(const std::vector<const Entity*>& roots);
  Freeze(const Freeze&) = delete;
  ~Freeze();

 private:
  void add(const Entity& entity);

  /// A database holds many thousand attributes: their nodes are laid out in a few blocks, which go at once.
  std::pmr::monotonic_buffer_resource memory_;
  std::pmr::set<const Attribute*> attributes_{&memory_};
};

namespace Impl {

template <class T>
concept EntityPtr = std::is_base_of_v<Entity, typename T::element_type>;

/// The key of a patch that names a child's type.
inline constexpr std::string_view typeKey = "_type";

Value readChild(const Entity* child, bool withType);
/// The type that `change` asks for, if it differs from that of `child`.
const Type* requestedType(const Entity* child, const Value& change);

template <class T>
Value readValue(const T& value) {
  if constexpr (EntityPtr<T>) {
    return readChild(value.get(), std::is_same_v<std::remove_const_t<typename T::element_type>, Entity>);
  } else {
    return encode(value);
  }
}

template <class T>
void visitValue([[maybe_unused]] const T& value, [[maybe_unused]] const ChildVisitor& visitor) {
  if constexpr (EntityPtr<T>) {
    if (value) {
      visitor(*value);
    }
  }
}

template <class T>
const Value* findVacuousValue(const Value& expected, bool mayBeMissing) {
  if constexpr (EntityPtr<T>) {
    using E = std::remove_const_t<typename T::element_type>;
    if (isEmptyMap(expected)) {
      return nullptr;
    }
    // Its attributes are known from an entity of the type that the expectation names, or else of the one declared.
    Pelto::Ptr<Entity> child;
    if (const Type* type = requestedType(nullptr, expected)) {
      child = type->create();
    } else if constexpr (std::is_default_constructible_v<E> && !std::is_same_v<E, Entity>) {
      child = std::make_shared<E>();
    }
    return child ? Qel::findVacuous(*child, expected) : nullptr;
  } else {
    return Qel::findVacuous<T>(expected, mayBeMissing);
  }
}

template <class T>
Value keysAsReadValue(Value expected) {
  if constexpr (EntityPtr<T>) {
    using E = std::remove_const_t<typename T::element_type>;
    // As for `findVacuousValue`, the entity that the expectation names or else the one declared.
    Pelto::Ptr<Entity> child;
    if (const Type* type = requestedType(nullptr, expected)) {
      child = type->create();
    } else if constexpr (std::is_default_constructible_v<E> && !std::is_same_v<E, Entity>) {
      child = std::make_shared<E>();
    }
    return child ? Qel::keysAsRead(*child, std::move(expected)) : expected;
  } else {
    return Qel::keysAsRead<T>(std::move(expected));
  }
}

/// Merges `change` into `value` and hands the result to `store`. A new entity is stored first and filled afterwards.
template <class T, class Key, class Store>
void patchValue(T value, const Value& change, [[maybe_unused]] const Key& key, const Store& store) {
  if constexpr (EntityPtr<T>) {
    using E = std::remove_const_t<typename T::element_type>;
    auto child = std::const_pointer_cast<E>(value);
    if (const Type* type = requestedType(child.get(), change)) {
      child = std::dynamic_pointer_cast<E>(type->create());
    } else if constexpr (std::is_default_constructible_v<E> && !std::is_same_v<E, Entity>) {
      child = child ? child : std::make_shared<E>();
    }
    if (!child) {
      change.reject("this entry needs a `_type` that fits here");
    }
    if (child != value) {
      keyIs(*child, key);
      store(child);
    }
    patch(*child, change);
  } else {
    decodeInto(value, change);
    store(std::move(value));
  }
}

template <class A>
struct Access;

template <class T>
struct Access<Attr<T>> {
  using A = Attr<T>;
  static Value read(const A& attribute) { return readValue(attribute()); }
  static void patch(A& attribute, const Value& change) {
    patchValue(attribute(), change, std::ignore, [&](T value) { attribute.is(std::move(value)); });
  }
  static void reset(A& attribute, const A& fresh) { attribute.is(fresh()); }
  static void visitChildren(const A& attribute, const ChildVisitor& visitor) { visitValue(attribute(), visitor); }
  static const Value* findVacuous(const Value& expected) { return findVacuousValue<T>(expected, false); }
  static Value keysAsRead(Value expected) { return keysAsReadValue<T>(std::move(expected)); }
};

template <class K>
std::set<K> decodeKeys(const Value& list) {
  std::set<K> keys;
  for (const Value& item : list.asList()) {
    keys.insert(item.isMap() ? decode<K>(item) : decodeKey<K>(item.asText(), item.line));
  }
  return keys;
}

/// The first `{}` of an expected set, or map of flags, written as a list of its keys or as a map of flags: its members
/// are keys or flags, which `{}` cannot stand for.
inline const Value* findVacuousKey(const Value& expected) {
  if (isEmptyMap(expected)) {
    return &expected;
  }
  const auto item = std::ranges::find_if(expected.items, isEmptyMap);
  const auto flag = std::ranges::find_if(expected.members, [](const Value::Member& m) { return isEmptyMap(m.second); });
  return item != expected.items.end() ? &*item : flag != expected.members.end() ? &flag->second : nullptr;
}

/// An expected set, or map of flags, as a list of its keys or as a map of flags.
template <class K>
Value keysOfSetAsRead(Value expected) {
  for (Value& item : expected.items) {
    item = keyItemAsRead<K>(std::move(item));
  }
  for (auto& [key, flag] : expected.members) {
    key = encodeKey(decodeKey<K>(key, flag.line));
  }
  return expected;
}

template <class K>
struct Access<Set<K>> {
  using A = Set<K>;
  static Value read(const A& set) {
    Value result = Value::list();
    for (const K& key : set) {
      result.items.push_back(Composite<K> ? Value::text(encodeKey(key)) : encode(key));
    }
    return result;
  }
  /// A list replaces the set. A map of flags adds and removes the keys that it names.
  static void patch(A& set, const Value& change) {
    if (!change.isMap()) {
      return set.assign(decodeKeys<K>(change));
    }
    for (const auto& [text, flag] : change.members) {
      const K key = decodeKey<K>(text, flag.line);
      if (decode<bool>(flag)) {
        set.is(key);
      } else {
        set.del(key);
      }
    }
  }
  static void reset(A& set, const A&) { set.delAll(); }
  static void visitChildren(const A&, const ChildVisitor&) {}
  static const Value* findVacuous(const Value& expected) { return findVacuousKey(expected); }
  static Value keysAsRead(Value expected) { return keysOfSetAsRead<K>(std::move(expected)); }
};

template <class K, class V>
struct Access<Map<K, V>> {
  using A = Map<K, V>;
  static Value read(const A& map) {
    Value result = Value::map();
    for (const auto& [key, value] : map) {
      addEntry(result, key, readValue(value));
    }
    return result;
  }
  static void patch(A& map, const Value& change) {
    if constexpr (std::is_same_v<V, bool>) {
      if (change.isList()) {
        return assignFlags(map, decodeKeys<K>(change));
      }
    }
    for (const auto& [text, item] : change.asMap()) {
      const K key = decodeKey<K>(text, item.line);
      if (item.isNull()) {
        map.del(key);
      } else {
        patchValue(map(key), item, key, [&](V value) { map.is(key, std::move(value)); });
      }
    }
  }
  static void reset(A& map, const A&) { map.delAll(); }
  static void visitChildren(const A& map, const ChildVisitor& visitor) {
    for (const auto& entry : map) {
      visitValue(entry.second, visitor);
    }
  }
  static const Value* findVacuous(const Value& expected) {
    if constexpr (std::is_same_v<V, bool>) {
      if (expected.isList()) {
        return findVacuousKey(expected);
      }
    }
    if (isEmptyMap(expected)) {
      return &expected;
    }
    const Value* vacuous = nullptr;
    for (auto entry = expected.members.begin(); !vacuous && entry != expected.members.end(); ++entry) {
      vacuous = findVacuousValue<V>(entry->second, true);
    }
    return vacuous;
  }
  static Value keysAsRead(Value expected) {
    if constexpr (std::is_same_v<V, bool>) {
      if (expected.isList()) {
        return keysOfSetAsRead<K>(std::move(expected));
      }
    }
    for (auto& [key, member] : expected.members) {
      key = encodeKey(decodeKey<K>(key, member.line));
      member = keysAsReadValue<V>(std::move(member));
    }
    return expected;
  }

  /// A map of flags is often a set in disguise, and takes a list like one.
  static void assignFlags(A& map, const std::set<K>& wanted) {
    for (const K& key : map.keys()) {
      if (!wanted.contains(key)) {
        map.del(key);
      }
    }
    for (const K& key : wanted) {
      map.is(key, true);
    }
  }
};

template <class K, class E>
struct Access<Entities<K, E>> : Access<Map<K, Pelto::Ptr<E>>> {};

/// A slot shows whether it is filled. Its child, if an entity made there, can be reached but is not read.
template <>
struct Access<SlotBase> {
  using A = SlotBase;
  static Value read(const A& slot);
  static void patch(A& slot, const Value& change);
  static void reset(A&, const A&) {}
  /// It reads as whether it is filled, which `{}` matches never.
  static const Value* findVacuous(const Value&) { return nullptr; }
  static Value keysAsRead(Value expected) { return expected; }
  static void visitChildren(const A& slot, const ChildVisitor& visitor) {
    if (const Entity* child = slot.entityChild()) {
      visitor(*child);
    }
  }
};

template <class T>
struct Access<Slot<T>> : Access<SlotBase> {};

template <class Ops, class A = typename Ops::A>
inline constexpr AttributeOps opsOf{
    [](const Attribute& attribute) { return Ops::read(static_cast<const A&>(attribute)); },
    [](Attribute& attribute, const Value& change) { Ops::patch(static_cast<A&>(attribute), change); },
    [](Attribute& attribute, const Attribute& fresh) {
      Ops::reset(static_cast<A&>(attribute), static_cast<const A&>(fresh));
    },
    [](const Attribute& attribute, const ChildVisitor& visitor) {
      Ops::visitChildren(static_cast<const A&>(attribute), visitor);
    },
    &Ops::findVacuous,
    &Ops::keysAsRead};

}  // namespace Impl

struct Reflector {
  /// How far below its `QEL_TYPE` a class's attributes are looked for.
  static constexpr int lineCount = 320;

  const Entity::Visitor& visitor;

  template <class A>
  void operator()(std::string_view name, const A& attribute) const {
    visitor({name, attribute, Impl::opsOf<Impl::Access<A>>});
  }

  template <class T, int... Offset>
  void visitLines(const T& entity, std::integer_sequence<int, Offset...>) const {
    (visitLine(entity, Line<T::qelFirstLine + Offset>(), 0), ...);
  }

  template <class T>
  static Pelto::Ptr<Entity> create([[maybe_unused]] const String& name) {
    if constexpr (std::is_constructible_v<T, const String&>) {
      return std::make_shared<T>(name);
    } else {
      return nullptr;
    }
  }

 private:
  struct Anything {
    template <class T>
    [[gnu::always_inline]] Anything(const T&) {}
  };

  template <class T, class L>
  auto visitLine(const T& entity, L line, int) const -> decltype(entity.qelReflect(line, *this)) {
    entity.qelReflect(line, *this);
  }
  [[gnu::always_inline]] static void visitLine(Anything, Anything, long) {}
};

namespace Impl {

template <int Offset, class T, class Action>
void zipLine(const T& source, T& target, const Action& action) {
  const auto ignore = [](std::string_view, const auto&) {};
  if constexpr (constexpr Line<T::qelFirstLine + Offset> line; requires { source.qelReflect(line, ignore); }) {
    const auto withSource = [&]<class A>(std::string_view, const A& from) {
      const auto withTarget = [&](std::string_view, const A& to) { action(from, const_cast<A&>(to)); };
      target.qelReflect(Line<T::qelFirstLine + Offset>(), withTarget);
    };
    source.qelReflect(line, withSource);
  }
}

}  // namespace Impl

/// Calls `action(from, to)` with each attribute that `T` itself declares, as `source` and `target` have it, in order.
template <class T, class Action>
void zipAttributes(const T& source, T& target, const Action& action) {
  [&]<int... Offset>(std::integer_sequence<int, Offset...>) { (Impl::zipLine<Offset>(source, target, action), ...); }
  (std::make_integer_sequence<int, Reflector::lineCount>());
}

}  // namespace Qel

/// Defines, inside its namespace, the reflection of a class that opens with `QEL_TYPE`, and registers it by name.
#define QEL_DEFINE_TYPE(T)                                                                                       \
  const ::Qel::Type& T::type() const { return qelType; }                                                         \
  void T::visitAttributes(const ::Qel::Entity::Visitor& visitor) const {                                         \
    QelBase::visitAttributes(visitor);                                                                           \
    ::Qel::Reflector{visitor}.visitLines(*this, std::make_integer_sequence<int, ::Qel::Reflector::lineCount>()); \
  }                                                                                                              \
  const ::Qel::Type T::qelType(typeid(T), __FILE__, &::Qel::Reflector::create<T>)

/// The same for a class that opens with `QEL_ENTITY`, with its constructor and destructor.
#define QEL_DEFINE(T)                                                \
  T::T(::Qel::String entityName) : QelBase(std::move(entityName)) {} \
  T::~T() = default;                                                 \
  QEL_DEFINE_TYPE(T)
