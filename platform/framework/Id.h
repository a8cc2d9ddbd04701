#pragma once

#include <algorithm>

#include "platform/framework/Bounded.h"

namespace Qel {

/// A type's qualified name, as a template argument.
template <std::size_t Size>
struct TypeName {
  constexpr TypeName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
  char text[Size];
};

[[noreturn, gnu::cold]] void throwIdRangeException(const char* typeName);

/// An identifier from `Min` up to, but not including, `Null`, which means none and is the default. It converts to its
/// number freely, and from one only explicitly:
///
///   using FapId = Qel::Id<"Hardware::Duve::FapId", U16, 0, 2048>;
template <TypeName Name, class Number, Number Min, Number Null>
class Id {
 public:
  using Rep = Number;
  static constexpr Rep min = Min;
  static constexpr Rep max = Null - 1;
  static constexpr Rep null = Null;

  /// Whether the constructor takes `value`; it takes `null`.
  template <std::integral T>
  static constexpr bool inRange(T value) {
    return Bounded<Number, Min, Null>::inRange(value);
  }

  constexpr Id() = default;

  /// Throws `RangeException` for a value out of range.
  template <std::integral T>
  constexpr explicit Id(T value) : value_(static_cast<Rep>(value)) {
    if (!inRange(value)) {
      throwIdRangeException(Name.text);
    }
  }

  constexpr bool valid() const { return value_ != Null; }
  constexpr Rep value() const { return value_; }
  constexpr operator Rep() const { return value_; }
  /// An id is tested with `valid()`: 0 is often a real one, and `null` is not 0.
  explicit operator bool() const = delete;

  constexpr auto operator<=>(const Id&) const = default;

 private:
  Rep value_ = Null;
};

}  // namespace Qel
