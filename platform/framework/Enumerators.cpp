/*
 * Cuts an enumerator's bare name out of a compiler signature: "... V = Mirroring::Direction::rx]"
 * gives "rx", and an unscoped name stays whole.
 */
#include "platform/framework/Enumerators.h"

namespace Qel::Impl {

std::string_view enumeratorName(std::string_view signature) {
  const std::string_view argument =
      signature.substr(argumentAt, signature.find_first_of(";]", argumentAt) - argumentAt);
  const std::size_t scope = argument.rfind("::");
  return scope == std::string_view::npos ? argument : argument.substr(scope + 2);
}

}  // namespace Qel::Impl
