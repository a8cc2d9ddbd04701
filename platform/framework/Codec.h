#pragma once

#include <limits>
#include <tuple>

#include "platform/framework/Bounded.h"
#include "platform/framework/Enumerators.h"
#include "platform/framework/Value.h"

// Values of C++ types to and from `Qel::Value`. A type takes part by being a number, an enumeration, a string, a
// `Bounded`, a container or an optional of such; by listing its `QEL_FIELDS`; or by a text form of its own, which is
// `stringValue()` with `static std::optional<T> parse(std::string_view)`, and a `static String
// whyInvalid(std::string_view)` where a refusal can say more than that the text is no value of the type. Any other
// printable type can only be read.

namespace Qel {

template <class T>
concept HasTextForm = requires(std::string_view text) {
  T::parse(text);
};
template <class T>
concept Composite = HasFields<T> && !HasTextForm<T>;

std::vector<String> splitAtCommas(std::string_view text);
/// The names that `QEL_FIELDS` recorded, without a trailing underscore.
std::vector<String> fieldNames(std::string_view list);

/// Calls `action(name, field)` for each field of a composite.
template <class T, class Action>
void forEachField(T& composite, Action action) {
  static const std::vector<String> names = fieldNames(T::qelFieldNames);
  auto name = names.begin();
  std::apply([&](auto&... field) { (action(*name++, field), ...); }, composite.qelFields());
}

template <class T>
String encodeKey(const T& key);
template <class K>
void addEntry(Value& map, const K& key, Value item);
template <class T>
T decodeKey(const String& text, int line);

template <class T>
Value encode(const T& value) {
  if constexpr (std::is_same_v<T, Value>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return Value::boolean(value);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return Value::number(valueToString(+value));
  } else if constexpr (std::is_enum_v<T>) {
    return encode(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, String> || HasTextForm<T>) {
    return Value::text(valueToString(value));
  } else if constexpr (NumberWrapper<T>) {
    return encode(value.value());
  } else if constexpr (Composite<T>) {
    Value result = Value::map();
    forEachField(value, [&](const String& name, const auto& field) { result.add(name, encode(field)); });
    return result;
  } else if constexpr (requires { value.has_value(); }) {
    return value ? encode(*value) : Value();
  } else if constexpr (requires { typename T::mapped_type; }) {
    Value result = Value::map();
    for (const auto& [key, item] : value) {
      addEntry(result, key, encode(item));
    }
    return result;
  } else if constexpr (Sequence<T>) {
    Value result = Value::list();
    for (const auto& item : value) {
      result.items.push_back(encode(item));
    }
    return result;
  } else {
    return Value::text(valueToString(value));
  }
}

/// Merges `change` into `target`: a composite or a map keeps what the change does not name. Throws `ValueError`.
template <class T>
void decodeInto(T& target, const Value& change) {
  if constexpr (std::is_same_v<T, Value>) {
    target = change;
  } else if (change.isNull()) {
    target = T{};
  } else if constexpr (std::is_same_v<T, bool>) {
    target = change.asBool();
  } else if constexpr (std::is_floating_point_v<T>) {
    target = change.asDouble();
  } else if constexpr (std::is_unsigned_v<T>) {
    target = static_cast<T>(change.asUnsigned(std::numeric_limits<T>::max()));
  } else if constexpr (std::is_integral_v<T>) {
    target = static_cast<T>(change.asSigned(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> number{};
    decodeInto(number, change);
    if constexpr (ClosedEnum<T>) {
      if (!namesValue<T>(number)) {
        change.reject(Qel::format("expected one of {}, found {}", namedValues<T>(), excerpt(change)));
      }
    }
    target = static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, String>) {
    target = change.asText();
  } else if constexpr (HasTextForm<T>) {
    const auto parsed = T::parse(change.asText());
    if (!parsed) {
      if constexpr (requires { T::whyInvalid(change.scalar); }) {
        change.reject(T::whyInvalid(change.scalar));
      }
      change.reject(Qel::format("{} is not a valid value here", excerpt(change)));
    }
    target = *parsed;
  } else if constexpr (NumberWrapper<T>) {
    using Rep = typename T::Rep;
    // A number is read at full width, so that the refusal gives the wrapper's limits rather than its number's.
    std::conditional_t<!std::is_integral_v<Rep>, Rep, std::conditional_t<std::is_signed_v<Rep>, S64, U64>> number{};
    if constexpr (requires { T::inRange(number); }) {
      // An id also takes the number that stands for none.
      const auto refuse = [&] {
        String none;
        if constexpr (requires { T::null; }) {
          none = Qel::format(", or {} for none", +T::null);
        }
        change.reject(
            Qel::format("expected a number from {} to {}{}, found {}", +T::min, +T::max, none, excerpt(change)));
      };
      // One that the full width cannot hold either, -1 where it is unsigned or one beyond 64 bits, is refused alike.
      try {
        decodeInto(number, change);
      } catch (const ValueError&) {
        if (change.isScalar()) {
          refuse();
        }
        throw;
      }
      if (!T::inRange(number)) {
        refuse();
      }
    } else {
      decodeInto(number, change);
    }
    try {
      target = T(number);
    } catch (const RangeException& error) {
      change.reject(error.what());
    }
  } else if constexpr (Composite<T>) {
    for (const auto& member : change.asMap()) {
      bool known = false;
      forEachField(target, [&](const String& name, auto& field) {
        if (name == member.first) {
          known = true;
          decodeInto(field, member.second);
        }
      });
      if (!known) {
        member.second.reject(Qel::format("unknown field '{}'", excerpt(member.first)));
      }
    }
  } else if constexpr (requires { target.has_value(); }) {
    decodeInto(target ? *target : target.emplace(), change);
  } else if constexpr (requires { typename T::mapped_type; }) {
    for (const auto& [text, item] : change.asMap()) {
      const auto key = decodeKey<typename T::key_type>(text, item.line);
      item.isNull() ? void(target.erase(key)) : decodeInto(target[key], item);
    }
  } else if constexpr (requires { target.insert(target.end(), *target.begin()); }) {
    target.clear();
    for (const Value& item : change.asList()) {
      typename T::value_type element{};
      decodeInto(element, item);
      target.insert(target.end(), std::move(element));
    }
  } else if constexpr (requires { target.fill(target[0]); }) {
    if (change.asList().size() != target.size()) {
      change.reject(Qel::format("expected a list of {} values", target.size()));
    }
    for (std::size_t i = 0; i < target.size(); ++i) {
      decodeInto(target[i], change.items[i]);
    }
  } else {
    change.reject("this value can only be read");
  }
}

template <class T>
T decode(const Value& value) {
  T result{};
  decodeInto(result, value);
  return result;
}

/// The first `{}` of `expected`, an expected value of `T`, that matches every value that can stand there, and so
/// checks nothing: one that stands for a whole value, a composite or a collection. An entry of a map, an item of a
/// list or a value that may be absent (`optional`) can be missing, so `{}` there checks that it is not; `mayBeMissing`
/// says whether `expected` itself is such. A `Value` has no type to tell, so each `{}` of its maps' members counts.
/// Null if there is none.
template <class T>
const Value* findVacuous(const Value& expected, bool mayBeMissing) {
  if (isEmptyMap(expected)) {
    return mayBeMissing ? nullptr : &expected;
  }
  const Value* vacuous = nullptr;
  if constexpr (std::is_same_v<T, Value>) {
    for (auto member = expected.members.begin(); !vacuous && member != expected.members.end(); ++member) {
      vacuous = findVacuous<Value>(member->second, false);
    }
    for (auto item = expected.items.begin(); !vacuous && item != expected.items.end(); ++item) {
      vacuous = findVacuous<Value>(*item, true);
    }
  } else if constexpr (Composite<T>) {
    T composite{};
    for (const auto& [name, member] : expected.members) {
      forEachField(composite, [&]<class F>(const String& field, const F&) {
        vacuous = vacuous || field != name ? vacuous : findVacuous<F>(member, false);
      });
    }
  } else if constexpr (requires(const T& value) { value.has_value(); }) {
    vacuous = findVacuous<typename T::value_type>(expected, true);
  } else if constexpr (requires { typename T::mapped_type; }) {
    for (auto member = expected.members.begin(); !vacuous && member != expected.members.end(); ++member) {
      vacuous = findVacuous<typename T::mapped_type>(member->second, true);
    }
  } else if constexpr (Sequence<T> && !std::is_same_v<T, String>) {
    for (auto item = expected.items.begin(); !vacuous && item != expected.items.end(); ++item) {
      vacuous = findVacuous<typename T::value_type>(*item, true);
    }
  }
  return vacuous;
}

/// Calls `action` for each field of a key that is not itself composite.
template <class T, class Action>
void forEachLeaf(T& key, const Action& action) {
  if constexpr (Composite<std::remove_const_t<T>>) {
    std::apply([&](auto&... field) { (forEachLeaf(field, action), ...); }, key.qelFields());
  } else {
    action(key);
  }
}

/// A field of a composite key. One whose own text may hold commas has a `keyFieldText()` without them, which its
/// `parse` also reads.
template <class T>
String encodeKeyField(const T& field) {
  if constexpr (requires { field.keyFieldText(); }) {
    return field.keyFieldText();
  } else {
    return encodeKey(field);
  }
}

/// A key as a scalar: that of a key of one field, or a composite's fields joined by commas, as text.
template <class T>
Value encodeKeyScalar(const T& key) {
  if constexpr (Composite<T>) {
    String text;
    forEachLeaf(key, [&](const auto& leaf) { text += "," + encodeKeyField(leaf); });
    return Value::text(text.substr(1));
  } else {
    Value value = encode(key);
    return value.isScalar() ? value : Value::text(value.stringValue());
  }
}

template <class T>
String encodeKey(const T& key) {
  return encodeKeyScalar(key).scalar;
}

/// Adds `item` to a map under `key`, whose kind the map keeps, so that YAML shows a number key as a number.
template <class K>
void addEntry(Value& map, const K& key, Value item) {
  Value scalar = encodeKeyScalar(key);
  map.keyKind = scalar.kind;
  map.add(std::move(scalar.scalar), std::move(item));
}

template <class T>
T decodeKey(const String& text, int line) {
  const std::vector<String> parts = Composite<T> ? splitAtCommas(text) : std::vector<String>{text};
  T key{};
  std::size_t count = 0;
  forEachLeaf(key, [&](auto& leaf) {
    if (count < parts.size()) {
      decodeInto(leaf, Value{.kind = Value::Kind::text, .scalar = parts[count], .line = line});
    }
    ++count;
  });
  if (count != parts.size()) {
    throw ValueError(line, Qel::format("the key '{}' needs {} fields, joined by commas", excerpt(text), count));
  }
  return key;
}

/// `expected`, an expected value of `T`, with each key that it names written as a patch reads it and as reflection
/// writes it: `0x29` as 41, `"0,1,0x1"` as `0,1,1`. A match finds an entry by the text of its key, so the expectation
/// then names the entry that a patch of the same text writes. Throws `ValueError` for a key that is none of its type.
/// A `Value` has no type to tell, and stays as it is.
template <class T>
Value keysAsRead(Value expected) {
  if constexpr (Composite<T>) {
    T composite{};
    for (auto& [name, member] : expected.members) {
      forEachField(composite, [&]<class F>(const String& field, const F&) {
        if (field == name) {
          member = keysAsRead<F>(std::move(member));
        }
      });
    }
  } else if constexpr (requires(const T& value) { value.has_value(); }) {
    return keysAsRead<typename T::value_type>(std::move(expected));
  } else if constexpr (requires { typename T::mapped_type; }) {
    for (auto& [key, member] : expected.members) {
      key = encodeKey(decodeKey<typename T::key_type>(key, member.line));
      member = keysAsRead<typename T::mapped_type>(std::move(member));
    }
  } else if constexpr (Sequence<T> && !std::is_same_v<T, String> && !std::is_same_v<T, Value>) {
    for (Value& item : expected.items) {
      item = keysAsRead<typename T::value_type>(std::move(item));
    }
  }
  return expected;
}

/// The item of a list that patches a set or a map of flags of keys `K`, as `keysAsRead` gives it.
template <class K>
Value keyItemAsRead(Value item) {
  if (item.isMap()) {
    return keysAsRead<K>(std::move(item));
  }
  Value key = encodeKeyScalar(decodeKey<K>(item.asText(), item.line));
  key.line = item.line;
  return key;
}

}  // namespace Qel
