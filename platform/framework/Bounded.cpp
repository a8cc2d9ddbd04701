#include "platform/framework/Bounded.h"

namespace Qel {

void throwRangeException(const String& value, S64 min, U64 max) {
  throw RangeException(Qel::format("{} is out of range ({} to {})", value, min, max));
}

}  // namespace Qel
