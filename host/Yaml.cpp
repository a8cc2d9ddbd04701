#include "host/Yaml.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>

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

}  // namespace Host
