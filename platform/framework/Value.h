#pragma once

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/framework/Types.h"

namespace Qel {

/// A document in the shape of JSON, in which reflection speaks. Scalars are kept as text and maps keep their order.
struct Value {
  enum class Kind : U8 { null, boolean, number, text, list, map };
  using Member = std::pair<String, Value>;

  Kind kind = Kind::null;
  String scalar;
  std::vector<Value> items;
  std::vector<Member> members;
  /// Where it stands in the file that it was read from; 0 if it was not.
  int line = 0;
  /// Of a map's keys: a collection keyed by a number has numbers, which YAML shows as numbers; JSON quotes every key.
  Kind keyKind = Kind::text;

  static Value boolean(bool value);
  static Value number(String digits);
  static Value text(String text);
  static Value list(std::vector<Value> items = {});
  static Value map(std::vector<Member> members = {});

  bool isNull() const { return kind == Kind::null; }
  bool isList() const { return kind == Kind::list; }
  bool isMap() const { return kind == Kind::map; }
  bool isScalar() const { return !isNull() && !isList() && !isMap(); }

  /// A map's member, or null.
  const Value* find(std::string_view key) const;
  void add(String key, Value value);

  // Each of these throws `ValueError` if the value is of another shape.
  const String& asText() const;
  bool asBool() const;
  /// Decimal, or hexadecimal after "0x".
  U64 asUnsigned(U64 max) const;
  S64 asSigned(S64 min, S64 max) const;
  double asDouble() const;
  const std::vector<Value>& asList() const;
  const std::vector<Member>& asMap() const;

  [[noreturn]] void reject(const String& reason) const;

  /// JSON on one line.
  String stringValue() const;

  bool operator==(const Value&) const = default;
};

/// Whether an expected value is `{}`, which, as a map matches the members that it names, matches every map.
inline bool isEmptyMap(const Value& expected) { return expected.isMap() && expected.members.empty(); }

/// What a message shows of `text`: all of it, or if it is long its beginning and its length, so that a refusal of a
/// huge value stays readable; control characters, backslashes and bytes that are not UTF-8 escaped, so that what the
/// user wrote reaches a terminal as text and a NUL does not end the message.
String excerpt(std::string_view text);
/// What a message shows of a value: its JSON form, but with each text between quotes as it stands, and so escaped once,
/// as `excerpt` escapes.
String excerpt(const Value& value);

/// A `Value` that does not fit where it was put.
class ValueError : public std::runtime_error {
 public:
  ValueError(int line, const String& reason) : std::runtime_error(reason), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace Qel
