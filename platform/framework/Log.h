#pragma once

#include <vector>

#include "platform/framework/Format.h"
#include "platform/framework/Publisher.h"

namespace Qel {

/// The fixed record of one syslog message.
struct LogDescriptor {
  /// The `recommendedAction` of a message that has none.
  static constexpr const char* noAction = "\x01";

  const char* name;
  /// With "%s" and "%d" for the arguments.
  const char* format;
  const char* explanation;
  const char* recommendedAction;
  U32 severity;
  U32 flag = 0;
};

/// The way to raise a message, with its rate limit. Each handle is limited by itself; the counts are the process's.
struct LogHandle {
  const LogDescriptor& descriptor;
  /// At most `burst` occurrences with one key are logged in any `interval`. An interval of 0 sets no limit.
  Seconds interval = 0;
  double burst = 1.0;
  /// How many leading arguments make the key.
  U32 rateLimitArgsMask = 0;

  void log(const std::vector<String>& args) const;
};

template <class... Args>
void log(const LogHandle& handle, const Args&... args) {
  handle.log({valueToString(args)...});
}

struct LogMessage {
  String name;
  U32 severity = 0;
  String text;

  QEL_FIELDS(name, severity, text);
  bool operator==(const LogMessage&) const = default;
};

/// Where the messages come out.
const Pelto::Signal<LogMessage>& syslog();

}  // namespace Qel
