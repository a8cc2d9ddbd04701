#pragma once

#include <source_location>
#include <string_view>

#include "platform/framework/Format.h"

namespace Qel {

/// Reports a broken invariant on standard error and ends the process, in every build.
[[noreturn, gnu::cold]] void assertionFailed(std::string_view expression, std::string_view message = {},
                                             std::source_location where = std::source_location::current());

/// The same, for code that acts on behalf of another function.
[[noreturn, gnu::cold]] void assertionFailedIn(std::string_view function, std::string_view expression,
                                               std::string_view message, std::source_location where);

/// Collects the streamed message of a failing assertion.
class SassertHelper {
 public:
  template <class T>
  SassertHelper& operator<<(const T& value) {
    message_ += valueToString(value);
    return *this;
  }
  const String& message() const { return message_; }

 private:
  String message_;
};

}  // namespace Qel

/// Ends the process unless `condition` holds, and reports it as `expression`. An optional last argument is a streamed
/// message (`"no port " << intf`). Expression and message are evaluated only on failure.
#define QEL_ASSERT_AS(condition, expression, ...)                                                         \
  do {                                                                                                    \
    if (!(condition)) [[unlikely]] {                                                                      \
      ::Qel::assertionFailed(expression __VA_OPT__(, (::Qel::SassertHelper() << __VA_ARGS__).message())); \
    }                                                                                                     \
  } while (false)

/// The same, reported by the condition's own text.
#define QEL_ASSERT(condition, ...) QEL_ASSERT_AS(condition, #condition __VA_OPT__(, ) __VA_ARGS__)
