#include "platform/framework/Value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/framework/Format.h"
#include "platform/framework/Utf8.h"

namespace Qel {
namespace {

template <class T, class... Base>
bool parseWhole(std::string_view text, T& result, Base... base) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, base...);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<U64> parseMagnitude(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  U64 result = 0;
  return parseWhole(text.substr(hex ? 2 : 0), result, hex ? 16 : 10) ? std::optional(result) : std::nullopt;
}

/// Enough for any name or number that a scenario means.
constexpr std::size_t maxExcerpt = 120;

String quoted(const String& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Neither a control nor printable: the line and paragraph separators, which some readers take for a line break, the
/// byte-order mark, which shows as nothing, and the noncharacters U+FFFE and U+FFFF.
bool isUnprintable(char32_t point) {
  return point == 0x2028 || point == 0x2029 || point == 0xFEFF || point == 0xFFFE || point == 0xFFFF;
}

/// `text` with a backslash before each backslash, unless `backslashes` says that they are escapes already, and an
/// escape for each control character, each unprintable one and each byte that is not UTF-8: C0 controls and DEL as
/// `\r` or `\x1B`, C1 controls and the unprintable ones as `\u009B` or `\u2028`, bad bytes as `\xFF`. A terminal then
/// shows what was written rather than obeying it, and a NUL no longer ends the message where it is read as a C string.
String escapedControls(std::string_view text, bool backslashes) {
  static constexpr std::pair<char32_t, char> named[] = {{'\0', '0'}, {'\a', 'a'}, {'\b', 'b'}, {'\t', 't'},
                                                        {'\n', 'n'}, {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}};
  String result;
  for (std::size_t at = 0; at < text.size();) {
    const auto [point, size] = decodeUtf8(text, at);
    if (const auto name = std::ranges::find(named, point, &std::pair<char32_t, char>::first); name != std::end(named)) {
      result += {'\\', name->second};
    } else if (point == '\\' && backslashes) {
      result += "\\\\";
    } else if (point < 0x20 || point == 0x7F) {
      result += Qel::format("\\x{:02X}", static_cast<U32>(point));
    } else if ((point >= 0x80 && point <= 0x9F) || isUnprintable(point)) {
      result += Qel::format("\\u{:04X}", static_cast<U32>(point));
    } else if (point == notUtf8) {
      result += Qel::format("\\x{:02X}", static_cast<unsigned char>(text[at]));
    } else {
      result += text.substr(at, size);
    }
    at += size;
  }
  return result;
}

/// `text`, or if it is long its beginning and its length, escaped. With `backslashes` false its backslashes are escapes
/// already, and the beginning does not end within one.
String excerptOf(std::string_view text, bool backslashes) {
  if (text.size() <= maxExcerpt) {
    return escapedControls(text, backslashes);
  }
  std::size_t cut = maxExcerpt;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
    --cut;  // not within a character
  }
  const std::size_t run = cut - std::min(cut, text.substr(0, cut).find_last_not_of('\\') + 1);
  cut -= backslashes ? 0 : run % 2;
  return Qel::format("{}... ({} bytes)", escapedControls(text.substr(0, cut), backslashes), text.size());
}

}  // namespace

String excerpt(std::string_view text) { return excerptOf(text, true); }

Value Value::boolean(bool value) { return {.kind = Kind::boolean, .scalar = value ? "true" : "false"}; }
Value Value::number(String digits) { return {.kind = Kind::number, .scalar = std::move(digits)}; }
Value Value::text(String text) { return {.kind = Kind::text, .scalar = std::move(text)}; }
Value Value::list(std::vector<Value> items) { return {.kind = Kind::list, .items = std::move(items)}; }
Value Value::map(std::vector<Member> members) { return {.kind = Kind::map, .members = std::move(members)}; }

const Value* Value::find(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) {
      return &value;
    }
  }
  return nullptr;
}

void Value::add(String key, Value value) { members.emplace_back(std::move(key), std::move(value)); }

void Value::reject(const String& reason) const { throw ValueError(line, reason); }

const String& Value::asText() const {
  if (!isScalar()) {
    reject(Qel::format("expected a single value, found {}", excerpt(*this)));
  }
  return scalar;
}

bool Value::asBool() const {
  if (asText() != "true" && scalar != "false") {
    reject(Qel::format("expected true or false, found {}", excerpt(*this)));
  }
  return scalar == "true";
}

U64 Value::asUnsigned(U64 max) const {
  const auto result = parseMagnitude(asText());
  if (!result || *result > max) {
    reject(Qel::format("expected a number from 0 to {}, found {}", max, excerpt(*this)));
  }
  return *result;
}

S64 Value::asSigned(S64 min, S64 max) const {
  const bool negative = asText().starts_with('-');
  const auto magnitude = parseMagnitude(std::string_view(scalar).substr(negative ? 1 : 0));
  if (!magnitude || *magnitude > (negative ? -static_cast<U64>(min) : static_cast<U64>(max))) {
    reject(Qel::format("expected a number from {} to {}, found {}", min, max, excerpt(*this)));
  }
  return static_cast<S64>(negative ? -*magnitude : *magnitude);
}

double Value::asDouble() const {
  double result = 0;
  if (!parseWhole(asText(), result) || !std::isfinite(result)) {
    reject(Qel::format("expected a number, found {}", excerpt(*this)));
  }
  return result;
}

const std::vector<Value>& Value::asList() const {
  if (!isList()) {
    reject(Qel::format("expected a list, found {}", excerpt(*this)));
  }
  return items;
}

const std::vector<Value::Member>& Value::asMap() const {
  if (!isMap()) {
    reject(Qel::format("expected a map, found {}", excerpt(*this)));
  }
  return members;
}

namespace {

/// The value on one line, in JSON's form, with each text given by `quote`.
String written(const Value& value, String (*quote)(const String&)) {
  String inner;
  for (const Value& item : value.items) {
    inner += (inner.empty() ? "" : ", ") + written(item, quote);
  }
  for (const auto& [name, member] : value.members) {
    inner += (inner.empty() ? "" : ", ") + quote(name) + ": " + written(member, quote);
  }
  switch (value.kind) {
    case Value::Kind::null: return "null";
    case Value::Kind::text: return quote(value.scalar);
    case Value::Kind::list: return "[" + inner + "]";
    case Value::Kind::map: return "{" + inner + "}";
    default: return value.scalar;
  }
}

}  // namespace

String Value::stringValue() const { return written(*this, quoted); }

String excerpt(const Value& value) {
  // Between its quotes a text has a backslash before each backslash and each double quote, and its controls are
  // escaped as `excerpt` escapes them: JSON's escapes of those would be escaped again.
  const String form = written(value, [](const String& text) {
    String quoted = "\"";
    for (const char c : text) {
      quoted += c == '"' || c == '\\' ? String{'\\', c} : String{c};
    }
    return quoted + '"';
  });
  return excerptOf(form, false);
}

}  // namespace Qel
