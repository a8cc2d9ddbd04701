#include "host/Yaml.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "platform/framework/Format.h"
#include "platform/framework/Utf8.h"

namespace Host {
namespace {

using Qel::Value;

/// An alias can refer to what holds it, or multiply a small file into an enormous one.
constexpr int maxDepth = 64;
constexpr std::size_t maxValues = 2'000'000;

int lineOf(const YAML::Mark& mark) { return std::max(mark.line, 0) + 1; }

Value convert(const YAML::Node& node, int line, int depth, std::size_t& count) {
  Value value{.line = line};
  if (depth > maxDepth) {
    value.reject(Qel::format("a value is nested more than {} levels deep", maxDepth));
  }
  if (++count > maxValues) {
    value.reject(Qel::format("the document holds more than {} values", maxValues));
  }
  if (node.IsScalar()) {
    value.kind = Value::Kind::text;
    value.scalar = node.Scalar();
  } else if (node.IsSequence()) {
    value.kind = Value::Kind::list;
    for (const YAML::Node& item : node) {
      value.items.push_back(convert(item, lineOf(item.Mark()), depth + 1, count));
    }
  } else if (node.IsMap()) {
    value.kind = Value::Kind::map;
    for (const auto& member : node) {
      const Value key = convert(member.first, lineOf(member.first.Mark()), depth + 1, count);
      if (value.find(key.asText())) {
        key.reject(Qel::format("'{}' is given twice", Qel::excerpt(key.scalar)));
      }
      value.add(key.scalar, convert(member.second, key.line, depth + 1, count));
    }
  }
  return value;
}

/// Whether YAML takes `point` raw and every reader reads it back so: printable, and no line break of YAML 1.1 (NEL,
/// U+2028, U+2029), carriage return or byte-order mark.
bool takenRaw(char32_t point) {
  return point == '\t' || point == '\n' || (point >= 0x20 && point <= 0x7E) ||
         (point >= 0xA0 && point <= 0xD7FF && point != 0x2028 && point != 0x2029) ||
         (point >= 0xE000 && point <= 0xFFFD && point != 0xFEFF) || (point >= 0x10000 && point < Qel::notUtf8);
}

bool allTakenRaw(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto [point, size] = Qel::decodeUtf8(text, at);
    if (!takenRaw(point)) {
      return false;
    }
    at += size;
  }
  return true;
}

/// Whether a reader of YAML 1.1 or of YAML 1.2's core schema takes `text`, written plain, for a null, a boolean, a
/// number, a date or a merge key rather than for text. YAML 1.1's floats take digits and underscores after the point,
/// as its readers do; the `[0-9.]*` of its type repository would make a float of an IPv4 address, which none does.
bool readAsAnotherType(const Pelto::String& text) {
  static const std::regex patterns[] = {
      // YAML 1.1: null, bool, int (binary, octal, decimal, hexadecimal, sexagesimal), float, timestamp, merge, value.
      std::regex("~|null|Null|NULL|"),
      std::regex("y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"),
      std::regex(
          "[-+]?0b[01_]+|[-+]?0[0-7_]+|[-+]?(0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+|[-+]?[1-9][0-9_]*(:[0-5]?[0-9])+"),
      std::regex("[-+]?([0-9][0-9_]*)?\\.[0-9_]*([eE][-+][0-9]+)?|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*|"
                 "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)"),
      std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}"
                 "(\\.[0-9]*)?([ \\t]*(Z|[-+][0-9]{1,2}(:[0-9]{2})?))?"),
      std::regex("<<|="),
      // YAML 1.2's core schema, where it goes further: octal after "0o", and floats with an exponent alone.
      std::regex("0o[0-7]+|[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?"),
  };
  // Each of them begins so, which spares the patterns nearly every name.
  static constexpr std::string_view firsts = "~nNyYtTfFoO0123456789+-.<=";
  return text.empty() ||
         (firsts.find(text.front()) != std::string_view::npos &&
          std::ranges::any_of(patterns, [&](const std::regex& p) { return std::regex_match(text, p); }));
}

/// Whether `text` reads back as this text when it is written plain, bare, in a block or in a flow collection.
bool standsPlain(const Pelto::String& text, bool inFlow) {
  if (readAsAnotherType(text) || !allTakenRaw(text) || text.find_first_of("\t\n") != Pelto::String::npos) {
    return false;
  }
  // An indicator cannot begin it, but for "-" before something that is not a space, and "?" or ":" so outside a flow.
  const bool dashLike =
      text.size() > 1 && text[1] != ' ' && (text[0] == '-' || (!inFlow && (text[0] == '?' || text[0] == ':')));
  if (std::string_view(" -?:,[]{}#&*!|>'\"%@`").find(text[0]) != std::string_view::npos && !dashLike) {
    return false;
  }
  // Nor may a space end it; ": " would end a key and " #" begin a comment.
  if (text.ends_with(' ') || text.ends_with(':') || text.find(": ") != Pelto::String::npos ||
      text.find(" #") != Pelto::String::npos) {
    return false;
  }
  // Within a flow collection these end a scalar, "?" among them for some readers.
  return !inFlow || text.find_first_of(",[]{}?") == Pelto::String::npos;
}

Pelto::String escaped(std::string_view text) {
  // Not "\\N" for NEL, which yaml-cpp reads as a byte of its own.
  static constexpr std::pair<char32_t, char> named[] = {
      {'\0', '0'}, {'\a', 'a'}, {'\b', 'b'}, {'\t', 't'},  {'\n', 'n'},   {'\v', 'v'},  {'\f', 'f'},
      {'\r', 'r'}, {0x1B, 'e'}, {'"', '"'},  {'\\', '\\'}, {0x2028, 'L'}, {0x2029, 'P'}};
  Pelto::String quoted = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto [point, size] = Qel::decodeUtf8(text, at);
    if (const auto name = std::ranges::find(named, point, &std::pair<char32_t, char>::first); name != std::end(named)) {
      quoted += {'\\', name->second};
    } else if (takenRaw(point)) {
      quoted += text.substr(at, size);
    } else if (point <= 0xFF) {
      quoted += Qel::format("\\x{:02X}", static_cast<U32>(point));
    } else {
      quoted += Qel::format("\\u{:04X}", static_cast<U32>(point == Qel::notUtf8 ? 0xFFFD : point));
    }
    at += size;
  }
  return quoted + '"';
}

Pelto::String scalarText(const Pelto::String& text, bool inFlow) {
  return standsPlain(text, inFlow) ? text : escaped(text);
}

/// A reader takes a key without "?" before it only if it is at most this long.
constexpr std::size_t maxImplicitKey = 1024;

/// Writes values the way that people read them: maps and lists of scalars on one line where they are short, else a
/// line for each member, indented by two.
class Writer {
 public:
  explicit Writer(Pelto::String& out) : out_(out) {}

  /// Writes `value` where a node begins, the lines after its first indented by `indent`.
  void node(const Value& value, int indent) {
    if (inLine(value)) {
      out_ += inLineText(value, false);
    } else if (value.isMap()) {
      blockMap(value, indent);
    } else {
      blockList(value, indent);
    }
  }

 private:
  static bool isFlat(const Value& value) {
    return value.members.empty() && std::ranges::all_of(value.items, &Value::isScalar);
  }
  static bool inLine(const Value& value) {
    if (value.isList()) {
      return isFlat(value);
    }
    return !value.isMap() ||
           (value.members.size() <= 4 && std::ranges::all_of(value.members, [&](const auto& member) {
              return isFlat(member.second) && keyText(value, member.first, true).size() <= maxImplicitKey;
            }));
  }
  static Pelto::String keyText(const Value& map, const Pelto::String& key, bool inFlow) {
    return map.keyKind == Value::Kind::text ? scalarText(key, inFlow) : key;
  }
  /// A scalar, or a collection in flow style.
  static Pelto::String inLineText(const Value& value, bool inFlow) {
    Pelto::String text;
    if (value.isList()) {
      for (const Value& item : value.items) {
        text += (text.empty() ? "" : ", ") + inLineText(item, true);
      }
      return "[" + text + "]";
    }
    if (value.isMap()) {
      for (const auto& [key, member] : value.members) {
        text += (text.empty() ? "" : ", ") + keyText(value, key, true) + ": " + inLineText(member, true);
      }
      return "{" + text + "}";
    }
    return value.isNull() ? "null" : value.kind == Value::Kind::text ? scalarText(value.scalar, inFlow) : value.scalar;
  }

  void newLine(int indent) { out_ += "\n" + Pelto::String(static_cast<std::size_t>(indent), ' '); }

  /// The value of a key or an item: on its line if it fits there, else below it, a map after an item's dash.
  void member(const Value& value, int indent, bool afterDash) {
    if (inLine(value) || (afterDash && value.isMap())) {
      out_ += ' ';
    } else {
      newLine(indent + 2);
    }
    node(value, indent + 2);
  }

  void blockMap(const Value& map, int indent) {
    bool first = true;
    for (const auto& [key, value] : map.members) {
      if (!std::exchange(first, false)) {
        newLine(indent);
      }
      const Pelto::String text = keyText(map, key, false);
      if (text.size() <= maxImplicitKey) {
        out_ += text + ':';
      } else {
        out_ += "? " + text;
        newLine(indent);
        out_ += ':';
      }
      member(value, indent, false);
    }
  }

  void blockList(const Value& list, int indent) {
    bool first = true;
    for (const Value& item : list.items) {
      if (!std::exchange(first, false)) {
        newLine(indent);
      }
      out_ += '-';
      member(item, indent, true);
    }
  }

  Pelto::String& out_;
};

}  // namespace

Value parseYaml(const Pelto::String& text) {
  // yaml-cpp would read such a byte as U+FFFD, and the file would mean what it does not say.
  if (const std::size_t bad = Qel::firstNotUtf8(text); bad != Pelto::String::npos) {
    throw Qel::ValueError(
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(bad), '\n')) + 1,
        Qel::format("the byte 0x{:02X} is not UTF-8, and YAML is", static_cast<unsigned char>(text[bad])));
  }
  try {
    const std::vector<YAML::Node> documents = YAML::LoadAll(text);
    if (documents.size() > 1) {
      throw Qel::ValueError(lineOf(documents[1].Mark()), "a second document");
    }
    std::size_t count = 0;
    return documents.empty() ? Value{.line = 1} : convert(documents[0], lineOf(documents[0].Mark()), 0, count);
  } catch (const YAML::DeepRecursion& error) {
    throw Qel::ValueError(lineOf(error.mark), Qel::format("a value is nested more than {} levels deep", maxDepth));
  } catch (const YAML::Exception& error) {
    throw Qel::ValueError(lineOf(error.mark), error.msg);
  }
}

Pelto::String toYaml(const Value& value) {
  Pelto::String out;
  Writer(out).node(value, 0);
  return out;
}

Pelto::String toYamlScalar(const Pelto::String& text) { return scalarText(text, false); }

Pelto::String toYamlBlock(const Pelto::String& text) {
  // A block ends with one line break and drops the empty lines after it, so the text must end with exactly one, after
  // something else.
  const std::size_t first = text.find_first_not_of('\n');
  if (first == Pelto::String::npos || !text.ends_with('\n') || text.ends_with("\n\n") || !allTakenRaw(text)) {
    return escaped(text) + '\n';
  }
  // Unless it is given, a block's indentation is that of its first line that holds anything.
  Pelto::String block = text[first] == ' ' || text[first] == '\t' ? "|2\n" : "|\n";
  std::istringstream lines(text);
  for (Pelto::String line; std::getline(lines, line);) {
    block += "  " + line + '\n';
  }
  return block;
}

}  // namespace Host
