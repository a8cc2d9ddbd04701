#include "host/Match.h"

#include <algorithm>
#include <limits>

#include "platform/framework/Format.h"

namespace Host {
namespace {

using Qel::Value;

/// A number may be written in hexadecimal, or with a fraction of zero.
bool sameScalar(const Value& expected, const Value& found) {
  if (expected.scalar == found.scalar || found.kind != Value::Kind::number) {
    return expected.scalar == found.scalar;
  }
  try {
    constexpr U64 any = std::numeric_limits<U64>::max();
    return expected.scalar.find('.') == Pelto::String::npos ? expected.asUnsigned(any) == found.asUnsigned(any)
                                                            : expected.asDouble() == found.asDouble();
  } catch (const Qel::ValueError&) {
    return false;
  }
}

/// A map of flags that are all set may be expected as the list that wrote it.
bool isSetOfFlags(const Value& found) {
  return found.isMap() && std::ranges::all_of(found.members, [](const Value::Member& member) {
           return member.second.kind == Value::Kind::boolean && member.second.asBool();
         });
}

Value keysOf(const Value& map) {
  Value keys = Value::list();
  for (const auto& member : map.members) {
    keys.items.push_back(Value::text(member.first));
  }
  return keys;
}

/// A set as a map of flags, in which single members can be expected: `true` if they are in it and `null` if not.
Value flagsOf(const Value& set) {
  Value flags = Value::map();
  for (const Value& item : set.items) {
    flags.add(item.scalar, Value::boolean(true));
  }
  return flags;
}

/// `found` as a message shows it: in hexadecimal, as the digits' case was, if that is how `expected` is written.
Pelto::String shownAsExpected(const Value& expected, const Value& found) {
  const bool hex = expected.scalar.starts_with("0x") || expected.scalar.starts_with("0X");
  if (!hex || found.kind != Value::Kind::number) {
    return found.stringValue();
  }
  try {
    const U64 number = found.asUnsigned(std::numeric_limits<U64>::max());
    const bool lowerCase = expected.scalar.find_first_of("abcdef", 2) != Pelto::String::npos;
    return lowerCase ? Qel::format("0x{:x}", number) : Qel::format("0x{:X}", number);
  } catch (const Qel::ValueError&) {
    return found.stringValue();
  }
}

}  // namespace

std::optional<Pelto::String> findMismatch(const Pelto::String& path, const Value& expected, const Value& found) {
  if (expected.isMap() && found.isMap()) {
    const Value absent;
    for (const auto& [key, member] : expected.members) {
      const Value* counterpart = found.find(key);
      if (auto mismatch = findMismatch(path + " " + key, member, counterpart ? *counterpart : absent)) {
        return mismatch;
      }
    }
    return std::nullopt;
  }
  if (expected.isMap() && found.isList()) {
    return findMismatch(path, expected, flagsOf(found));
  }
  if (expected.isList() && isSetOfFlags(found)) {
    return findMismatch(path, expected, keysOf(found));
  }
  if (expected.isList() && found.isList() && expected.items.size() == found.items.size()) {
    for (std::size_t i = 0; i < expected.items.size(); ++i) {
      if (auto mismatch = findMismatch(Qel::format("{}[{}]", path, i), expected.items[i], found.items[i])) {
        return mismatch;
      }
    }
    return std::nullopt;
  }
  // A collection without entries is as absent as a collection can be.
  const bool absent = !found.isScalar() && found.items.empty() && found.members.empty();
  if (expected.isNull() ? absent : expected.isScalar() && found.isScalar() && sameScalar(expected, found)) {
    return std::nullopt;
  }
  return Qel::format("{}: expected {}, found {}", path, expected.isScalar() ? expected.scalar : expected.stringValue(),
                     shownAsExpected(expected, found));
}

}  // namespace Host
