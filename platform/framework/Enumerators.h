#pragma once

#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/framework/Types.h"

// The values that an enumeration names, read from its definition by the compiler: no list to keep beside it. Only an
// enumeration of one byte is read whole, for each of its 256 numbers is tried; a wider one, or one that names no value
// at all (a number with a type of its own), takes any number. So does one whose writers may use numbers that it does
// not name, and whose readers are built for them; a function beside it says so, and why:
//
//   /// Written by a service that may know more types; the agent leaves its register alone for those.
//   constexpr bool enumTakesAnyNumber(GrePayloadType) { return true; }

namespace Qel {

template <class T>
concept ByteEnum = std::is_enum_v<T> && sizeof(T) == 1;
/// An enumeration that takes only the numbers that it names.
template <class T>
concept ClosedEnum = ByteEnum<T> && !requires(T value) {
  enumTakesAnyNumber(value);
};

namespace Impl {

/// GCC writes the argument as the enumerator's qualified name, or as a cast if no enumerator has the number:
/// "... [with auto V = Mirroring::Direction::rx; ...]" or "... [with auto V = (Mirroring::Direction)7; ...]".
template <auto V>
constexpr std::string_view enumeratorSignature() {
  return __PRETTY_FUNCTION__;
}

/// The enumerator's name without its scope; empty if there is none.
template <auto V>
constexpr std::string_view enumeratorName() {
  constexpr std::string_view signature = enumeratorSignature<V>();
  constexpr std::size_t begin = signature.find("V = ") + 4;
  constexpr std::string_view argument = signature.substr(begin, signature.find_first_of(";]", begin) - begin);
  if constexpr (argument.starts_with('(')) {
    return {};
  } else {
    return argument.substr(argument.rfind("::") == std::string_view::npos ? 0 : argument.rfind("::") + 2);
  }
}

template <ByteEnum T, std::size_t... Number>
constexpr std::array<std::string_view, 256> enumeratorNames(std::index_sequence<Number...>) {
  return {enumeratorName<static_cast<T>(Number)>()...};
}

}  // namespace Impl

/// The name of each number of `T`, empty where there is none.
template <ByteEnum T>
inline constexpr std::array<std::string_view, 256> enumeratorNames =
    Impl::enumeratorNames<T>(std::make_index_sequence<256>());

/// Whether `number` is one that `T` names, or `T` names none and is a mere number.
template <ByteEnum T>
constexpr bool namesValue(std::underlying_type_t<T> number) {
  constexpr bool namesAny = [] {
    for (const std::string_view name : enumeratorNames<T>) {
      if (!name.empty()) {
        return true;
      }
    }
    return false;
  }();
  return !namesAny || !enumeratorNames<T>[static_cast<U8>(number)].empty();
}

/// The numbers that `T` names, each with its name: "0 (both), 1 (rx), 2 (tx)".
template <ByteEnum T>
String namedValues() {
  String text;
  for (int number = std::is_signed_v<std::underlying_type_t<T>> ? -128 : 0, end = number + 256; number < end;
       ++number) {
    if (const std::string_view name = enumeratorNames<T>[static_cast<U8>(number)]; !name.empty()) {
      text += (text.empty() ? "" : ", ") + std::to_string(number) + " (" + String(name) + ")";
    }
  }
  return text;
}

}  // namespace Qel
