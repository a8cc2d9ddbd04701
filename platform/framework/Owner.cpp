/*
 * Holds whose code is running; null at the start, meaning nobody's.
 */
#include "platform/framework/Owner.h"

namespace Pelto {

Owner* Owner::running_ = nullptr;

}  // namespace Pelto
