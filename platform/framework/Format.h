#pragma once

#include <fmt/core.h>

#include <concepts>
#include <iterator>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/framework/Types.h"

/// Names the fields of a value type, in order, which makes it printable and visible to reflection.
#define QEL_FIELDS(...)                                      \
  static constexpr const char* qelFieldNames = #__VA_ARGS__; \
  auto qelFields() { return std::tie(__VA_ARGS__); }         \
  auto qelFields() const { return std::tie(__VA_ARGS__); }   \
  static_assert(true)

namespace Qel {

// clang-format off
template <class T> concept HasStringValue = requires(const T& value) { value.stringValue(); };
template <class T> concept HasFields = requires(const T& value) { value.qelFields(); };
template <class T> concept NumberWrapper = requires(const T& value) { typename T::Rep; value.value(); };
template <class T> concept Nullable = requires(const T& value) { static_cast<bool>(value); *value; };
template <class T> concept Sequence = requires(const T& value) { value.begin(); value.end(); };
template <class T> concept Pair = requires(const T& value) { value.first; value.second; };
/// An enumeration prints by name if a function `enumName` stands beside it.
template <class T> concept NamedEnum = std::is_enum_v<T> && requires(T value) { enumName(value); };
// clang-format on

template <class T>
String valueToString(const T& value);

/// What stands for `value` in a formatted text: a number for an enumeration or a numeric wrapper, the `stringValue()`
/// of a type that has one, and a listing of the parts of anything composite.
template <class T>
auto printable(const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    return value;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string_view(value);
  } else if constexpr (NamedEnum<T>) {
    return enumName(value);
  } else if constexpr (std::is_enum_v<T>) {
    return +static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (HasStringValue<T>) {
    return String(value.stringValue());
  } else if constexpr (NumberWrapper<T>) {
    return value.value();
  } else if constexpr (HasFields<T>) {
    String text;
    std::apply([&](const auto&... field) { ((text += ", " + valueToString(field)), ...); }, value.qelFields());
    return "(" + text.substr(2) + ")";
  } else if constexpr (Nullable<T>) {
    return value ? valueToString(*value) : String("none");
  } else if constexpr (Pair<T>) {
    return valueToString(value.first) + ": " + valueToString(value.second);
  } else if constexpr (Sequence<T>) {
    String text;
    for (const auto& item : value) {
      text += (text.empty() ? "" : ", ") + valueToString(item);
    }
    return "[" + text + "]";
  } else {
    return String(value.name());
  }
}

template <class... Args>
using FormatString = fmt::format_string<decltype(printable(std::declval<const Args&>()))...>;

/// `fmt::format` for every printable type.
template <class... Args>
String format(FormatString<Args...> text, const Args&... args) {
  return [&](const auto&... shown) { return fmt::vformat(text, fmt::make_format_args(shown...)); }(printable(args)...);
}

/// `format`, appended to `buffer`: into a `fmt::memory_buffer` a short text is formed without the heap.
template <class Buffer, class... Args>
void formatTo(Buffer& buffer, FormatString<Args...> text, const Args&... args) {
  [&](const auto&... shown) {
    fmt::vformat_to(std::back_inserter(buffer), text, fmt::make_format_args(shown...));
  }(printable(args)...);
}

template <class T>
String valueToString(const T& value) {
  return Qel::format("{}", value);
}

}  // namespace Qel
