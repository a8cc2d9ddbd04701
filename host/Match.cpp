#include "host/Match.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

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

/// The lines of a text; a final newline ends the last line rather than starting another.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

using Lines = std::vector<std::string_view>;

/// Where `part` lies whole in `lines` from `from` on, the first place if several.
std::optional<std::size_t> findLines(const Lines& lines, const Lines& part, std::size_t from) {
  for (std::size_t at = from; at + part.size() <= lines.size(); ++at) {
    if (std::equal(part.begin(), part.end(), lines.begin() + static_cast<std::ptrdiff_t>(at))) {
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Pelto::String> findAnswerMismatch(const Pelto::String& command, const Pelto::String& expected,
                                                const Pelto::String& found) {
  if (expected == found) {
    return std::nullopt;
  }
  const Lines got = linesOf(found);
  // The runs of lines between the lines that stand for any: the first lies at the start, the last at the end, and
  // each one between them where it first fits.
  std::vector<Lines> runs(1);
  for (const std::string_view line : linesOf(expected)) {
    if (line == anyLines) {
      runs.emplace_back();
    } else {
      runs.back().push_back(line);
    }
  }
  // JSON's quotes show a tab or a newline for what it is.
  const auto quoted = [](std::string_view text) { return Value::text(Pelto::String(text)).stringValue(); };
  const Pelto::String what = "answer to " + quoted(command);
  const auto lineOf = [&](std::size_t at) { return at < got.size() ? quoted(got[at]) : "no line"; };
  const auto differs = [&](std::size_t at, std::string_view want) {
    return Qel::format("{} line {}: expected {}, found {}", what, at + 1, quoted(want), lineOf(at));
  };
  const Lines& first = runs.front();
  for (std::size_t at = 0; at < first.size(); ++at) {
    if (at >= got.size() || got[at] != first[at]) {
      return differs(at, first[at]);
    }
  }
  if (runs.size() == 1) {
    return got.size() > first.size()
               ? Qel::format("{} line {}: expected no line, found {}", what, first.size() + 1, lineOf(first.size()))
               : Qel::format("{}: expected it to end {} a newline", what,
                             expected.ends_with('\n') ? "with" : "without");
  }
  std::size_t next = first.size();
  for (std::size_t run = 1; run + 1 < runs.size(); ++run) {
    const auto at = findLines(got, runs[run], next);
    if (!at) {
      return Qel::format("{} after line {}: expected {} and the {} lines written after it, found them nowhere", what,
                         next, quoted(runs[run].front()), runs[run].size() - 1);
    }
    next = *at + runs[run].size();
  }
  const Lines& last = runs.back();
  const std::size_t start = std::max(next, got.size() >= last.size() ? got.size() - last.size() : 0);
  for (std::size_t i = 0; i < last.size(); ++i) {
    if (start + i >= got.size() || got[start + i] != last[i]) {
      return differs(start + i, last[i]);
    }
  }
  return std::nullopt;
}

std::optional<Qel::ValueError> findMismatch(const Pelto::String& path, const Value& expected, const Value& found) {
  if (expected.isMap() && found.isMap()) {
    const Value absent;
    for (const auto& [key, member] : expected.members) {
      const Value* counterpart = found.find(key);
      if (auto mismatch = findMismatch(path + " " + Qel::excerpt(key), member, counterpart ? *counterpart : absent)) {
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
  return Qel::ValueError(expected.line,
                         Qel::format("{}: expected {}, found {}", path,
                                     expected.isScalar() ? Qel::excerpt(expected.scalar) : expected.stringValue(),
                                     shownAsExpected(expected, found)));
}

}  // namespace Host
