#pragma once

#include <compare>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/framework/Format.h"

namespace Qel {

/// A value lies outside what its type can hold.
class RangeException : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

[[noreturn, gnu::cold]] void throwRangeException(const String& value, S64 min, U64 max);

/// A number with a type of its own and a checked range. It converts to its number freely, and from one only explicitly:
///
///   struct VlanId : Qel::Bounded<U16, 0, 4095> { using Bounded::Bounded; };
template <class Number, Number Min = std::numeric_limits<Number>::min(),
          Number Max = std::numeric_limits<Number>::max(), Number Default = Min>
class Bounded {
 public:
  using Rep = Number;
  static constexpr Rep min = Min;
  static constexpr Rep max = Max;

  template <std::integral T>
  static constexpr bool inRange(T value) {
    return std::cmp_greater_equal(value, Min) && std::cmp_less_equal(value, Max);
  }

  constexpr Bounded() = default;

  /// Throws `RangeException` for a value out of range.
  template <std::integral T>
  constexpr explicit Bounded(T value) : value_(static_cast<Rep>(value)) {
    if (!inRange(value)) {
      throwRangeException(valueToString(value), Min, Max);
    }
  }

  constexpr Rep value() const { return value_; }
  constexpr operator Rep() const { return value_; }

 private:
  Rep value_ = Default;
};

}  // namespace Qel
