#pragma once

#include <functional>
#include <string_view>

#include "platform/framework/Format.h"

namespace Qel {

inline constexpr int traceLevelCount = 10;

struct TraceRecord {
  std::string_view facility;
  int level;
  std::string_view file;
  int line;
  std::string_view function;
  std::string_view text;
};

/// A named text trace facility with levels 0 to 9, all off until `traceSettingIs` turns them on.
class TraceHandle {
 public:
  struct Facility {
    String name;
    U16 levels = 0;
  };

  /// All handles of one name share a facility.
  explicit TraceHandle(std::string_view name);

  const String& name() const { return facility_->name; }
  bool enabled(int level) const { return (facility_->levels & (1U << level)) != 0; }

  template <class... Args>
  [[gnu::cold, gnu::noinline]] void write(int level, const char* file, int line, std::string_view function,
                                          FormatString<Args...> text, const Args&... args) const {
    emit(level, file, line, function, Qel::format<Args...>(text, args...));
  }

 private:
  void emit(int level, const char* file, int line, std::string_view function, const String& text) const;

  const Facility* facility_;
};

/// Turns levels on by "FACILITY/LEVELS". The facility may be a shell pattern; the levels are "*", or digits and ranges
/// ("08", "0-5"). Answers false, and changes nothing, if the setting is malformed.
bool traceSettingIs(std::string_view setting);
void traceSettingDelAll();

/// Sends the records somewhere else than to standard error; an empty function restores that.
void traceSinkIs(std::function<void(const TraceRecord&)> sink);

}  // namespace Qel

/// Names the facility that `TRACE` writes to in this source file. A class with a `traceHandle()` member uses that.
#define QEL_TRACE_FACILITY(name)                                                              \
  static const ::Qel::TraceHandle fileTraceHandle(name);                                      \
  [[maybe_unused]] static const ::Qel::TraceHandle& traceHandle() { return fileTraceHandle; } \
  static_assert(true)

/// Writes a `{}`-formatted record. A disabled level costs one test and evaluates no argument.
#define TRACE_TO(handle, level, ...)                                    \
  do {                                                                  \
    if ((handle).enabled(level)) [[unlikely]] {                         \
      (handle).write(level, __FILE__, __LINE__, __func__, __VA_ARGS__); \
    }                                                                   \
  } while (false)

#define TRACE(level, ...) TRACE_TO(traceHandle(), level, __VA_ARGS__)
