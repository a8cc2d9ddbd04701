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
//   /// A newer platform may know more types; the agent then keeps the value that the chips have.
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
/// "... [with auto V = Mirroring::Direction::rx]" or "... [with auto V = (Mirroring::Direction)7]". One in an anonymous
/// namespace, "(anonymous namespace)::...", reads as a cast, so such an enumeration takes any number.
template <auto V>
constexpr const char* enumeratorSignature() {
  return __PRETTY_FUNCTION__;
}

/// Where the argument begins, the same for every argument: a search for each would cost the compiler dearly.
inline constexpr std::size_t argumentAt = std::string_view(enumeratorSignature<0>()).find("V = ") + 4;

/// The signature of each number that `T` names; null for the others.
template <ByteEnum T, std::size_t... Number>
constexpr std::array<const char*, 256> namedSignatures(std::index_sequence<Number...>) {
  return {(enumeratorSignature<static_cast<T>(Number)>()[argumentAt] == '('
               ? nullptr
               : enumeratorSignature<static_cast<T>(Number)>())...};
}

/// The enumerator's name in its signature, without its scope.
std::string_view enumeratorName(std::string_view signature);

}  // namespace Impl

template <ByteEnum T>
inline constexpr std::array<const char*, 256> namedSignatures =
    Impl::namedSignatures<T>(std::make_index_sequence<256>());

/// Whether `number` is one that `T` names, or `T` names none and is a mere number.
template <ByteEnum T>
constexpr bool namesValue(std::underlying_type_t<T> number) {
  constexpr bool namesAny = [] {
    for (const char* signature : namedSignatures<T>) {
      if (signature) {
        return true;
      }
    }
    return false;
  }();
  return !namesAny || namedSignatures<T>[static_cast<U8>(number)];
}

/// The numbers that `T` names, each with its name: "0 (both), 1 (rx), 2 (tx)".
template <ByteEnum T>
String namedValues() {
  String text;
  for (int number = std::is_signed_v<std::underlying_type_t<T>> ? -128 : 0, end = number + 256; number < end;
       ++number) {
    if (const char* signature = namedSignatures<T>[static_cast<U8>(number)]) {
      text +=
          (text.empty() ? "" : ", ") + std::to_string(number) + " (" + String(Impl::enumeratorName(signature)) + ")";
    }
  }
  return text;
}

}  // namespace Qel
