/*
 * Reports a failed assertion on standard error and aborts; the shorter form supplies the function
 * name from the source location.
 */
#include "platform/framework/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Qel {

void assertionFailed(std::string_view expression, std::string_view message, std::source_location where) {
  assertionFailedIn(where.function_name(), expression, message, where);
}

void assertionFailedIn(std::string_view function, std::string_view expression, std::string_view message,
                       std::source_location where) {
  // abort() need not flush streams, so buffered output is written first.
  std::fflush(stdout);
  fmt::print(stderr, "{}:{}: {}: Assertion `{}' failed.{}{}\n", where.file_name(), where.line(), function, expression,
             message.empty() ? "" : " ", message);
  std::abort();
}

}  // namespace Qel
