/*
 * Keeps one registry of facilities, settings and the sink. Handles and settings may come in either
 * order: a new facility takes on the stored settings, and a new setting is applied to the
 * facilities that exist.
 */
#include "platform/framework/Trace.h"

#include <fnmatch.h>

#include <cstdio>
#include <map>
#include <vector>

namespace Qel {
namespace {

struct Setting {
  String pattern;
  U16 levels;

  void applyTo(TraceHandle::Facility& facility) const {
    if (fnmatch(pattern.c_str(), facility.name.c_str(), 0) == 0) {
      // Levels only add up, so a later setting cannot turn off what an earlier one turned on.
      facility.levels |= levels;
    }
  }
};

struct Registry {
  // Handles keep pointers to these entries, which a map leaves in place as it grows.
  std::map<String, TraceHandle::Facility, std::less<>> facilities;
  std::vector<Setting> settings;
  std::function<void(const TraceRecord&)> sink;
};

Registry& registry() {
  // Built on first use, since handles at file scope may register during static initialization.
  static Registry instance;
  return instance;
}

std::optional<U16> parseLevels(std::string_view text) {
  if (text == "*") {
    text = "0-9";
  }
  U16 levels = 0;
  while (!text.empty()) {
    const bool range = text.size() >= 3 && text[1] == '-';
    const int first = text[0] - '0';
    const int last = text[range ? 2 : 0] - '0';
    // Refuses anything but digits, and a falling range such as "5-3".
    if (first < 0 || last < first || last >= traceLevelCount) {
      return std::nullopt;
    }
    // Sets bits `first` to `last`: "2-4" gives 32 - 4 = 28, which is bits 2, 3 and 4.
    levels |= static_cast<U16>((2U << last) - (1U << first));
    text.remove_prefix(range ? 3 : 1);
  }
  return levels != 0 ? std::optional(levels) : std::nullopt;
}

}  // namespace

TraceHandle::TraceHandle(std::string_view name) {
  auto [entry, isNew] = registry().facilities.try_emplace(String(name), Facility{String(name)});
  if (isNew) {
    for (const Setting& setting : registry().settings) {
      setting.applyTo(entry->second);
    }
  }
  facility_ = &entry->second;
}

void TraceHandle::emit(int level, const char* file, int line, std::string_view function, const String& text) const {
  if (registry().sink) {
    registry().sink({name(), level, file, line, function, text});
  } else {
    fmt::print(stderr, "{}/{} {}:{} {}: {}\n", name(), level, file, line, function, text);
  }
}

bool traceSettingIs(std::string_view setting) {
  // The last slash divides, so a pattern may itself contain slashes.
  const auto slash = setting.rfind('/');
  if (slash == 0 || slash == std::string_view::npos) {
    return false;
  }
  const auto levels = parseLevels(setting.substr(slash + 1));
  if (!levels) {
    return false;
  }
  const Setting& added = registry().settings.emplace_back(Setting{String(setting.substr(0, slash)), *levels});
  for (auto& [name, facility] : registry().facilities) {
    added.applyTo(facility);
  }
  return true;
}

void traceSettingDelAll() {
  // The stored settings must go as well, or facilities created later would take them on.
  registry().settings.clear();
  for (auto& [name, facility] : registry().facilities) {
    facility.levels = 0;
  }
}

void traceSinkIs(std::function<void(const TraceRecord&)> sink) { registry().sink = std::move(sink); }

}  // namespace Qel
