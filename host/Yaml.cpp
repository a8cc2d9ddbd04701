#include "host/Yaml.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <sstream>

#include "platform/framework/Format.h"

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

bool isFlat(const Value& value) { return value.members.empty() && std::ranges::all_of(value.items, &Value::isScalar); }

void emit(YAML::Emitter& out, const Value& value) {
  if (value.isList()) {
    out << (isFlat(value) ? YAML::Flow : YAML::Block) << YAML::BeginSeq;
    for (const Value& item : value.items) {
      emit(out, item);
    }
    out << YAML::EndSeq;
  } else if (value.isMap()) {
    const bool brief = value.members.size() <= 4 && std::ranges::all_of(value.members, isFlat, &Value::Member::second);
    out << (brief ? YAML::Flow : YAML::Block) << YAML::BeginMap;
    for (const auto& [key, member] : value.members) {
      emit(out << YAML::Key << key << YAML::Value, member);
    }
    out << YAML::EndMap;
  } else if (value.isNull()) {
    out << YAML::LowerNull << YAML::Null;
  } else {
    out << value.scalar;
  }
}

/// Stands for a byte that starts no well-formed UTF-8 sequence.
constexpr char32_t notUtf8 = 0x110000;

/// The code point that starts at `at`, and its length in bytes. An overlong form, a surrogate, a value past U+10FFFF
/// or a stray continuation byte is `notUtf8`, one byte long.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0U; };
  // The lead bytes of each length, and the range of the second byte that leaves out what is not well-formed.
  struct Form {
    unsigned first, last;
    std::size_t size;
    unsigned low, high;
  };
  static constexpr Form forms[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                   {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                   {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                   {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
  const unsigned lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  const auto form = std::ranges::find_if(forms, [lead](const Form& f) { return lead >= f.first && lead <= f.last; });
  if (form == std::end(forms) || byte(1) < form->low || byte(1) > form->high) {
    return {notUtf8, 1};
  }
  char32_t point = lead & (0x7FU >> form->size);
  for (std::size_t i = 1; i < form->size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {notUtf8, 1};
    }
    point = point << 6 | (byte(i) & 0x3F);
  }
  return {point, form->size};
}

/// Whether YAML takes `point` raw and every reader reads it back so: printable, and no line break of YAML 1.1 (NEL,
/// U+2028, U+2029), carriage return or byte-order mark.
bool takenRaw(char32_t point) {
  return point == '\t' || point == '\n' || (point >= 0x20 && point <= 0x7E) ||
         (point >= 0xA0 && point <= 0xD7FF && point != 0x2028 && point != 0x2029) ||
         (point >= 0xE000 && point <= 0xFFFD && point != 0xFEFF) || (point >= 0x10000 && point < notUtf8);
}

bool allTakenRaw(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto [point, size] = decode(text, at);
    if (!takenRaw(point)) {
      return false;
    }
    at += size;
  }
  return true;
}

Pelto::String escaped(std::string_view text) {
  // Not "\\N" for NEL, which yaml-cpp reads as a byte of its own.
  static constexpr std::pair<char32_t, char> named[] = {
      {'\0', '0'}, {'\a', 'a'}, {'\b', 'b'}, {'\t', 't'},  {'\n', 'n'},   {'\v', 'v'},  {'\f', 'f'},
      {'\r', 'r'}, {0x1B, 'e'}, {'"', '"'},  {'\\', '\\'}, {0x2028, 'L'}, {0x2029, 'P'}};
  Pelto::String quoted = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto [point, size] = decode(text, at);
    if (const auto name = std::ranges::find(named, point, &std::pair<char32_t, char>::first); name != std::end(named)) {
      quoted += {'\\', name->second};
    } else if (takenRaw(point)) {
      quoted += text.substr(at, size);
    } else if (point <= 0xFF) {
      quoted += Qel::format("\\x{:02X}", static_cast<U32>(point));
    } else {
      quoted += Qel::format("\\u{:04X}", static_cast<U32>(point == notUtf8 ? 0xFFFD : point));
    }
    at += size;
  }
  return quoted + '"';
}

}  // namespace

Value parseYaml(const Pelto::String& text) {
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
  YAML::Emitter out;
  emit(out, value);
  return out.c_str();
}

Pelto::String toYamlScalar(const Pelto::String& text) {
  return allTakenRaw(text) ? toYaml(Value::text(text)) : escaped(text);
}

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
