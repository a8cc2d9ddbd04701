#pragma once

#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

/// Hands out the snoop profiles of each FAP.
class SnoopProfileAllocator : public Pelto::Node {};

}  // namespace Hardware::Duve::Mivo
