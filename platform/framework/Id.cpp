/*
 * Forms the range error for ids; `{0}` repeats the one type name.
 */
#include "platform/framework/Id.h"

namespace Qel {

void throwIdRangeException(const char* typeName) {
  throw RangeException(Qel::format("{0}::value < {0}::min or > {0}::null not allowed", typeName));
}

}  // namespace Qel
