/*
 * Declares flow tracking's on/off configuration and the packet-buffer status that drop export
 * publishes.
 */
#pragma once

#include "platform/framework/Entity.h"

namespace FlowTracking {

namespace PacketBuffer {

// Zero is `notProgrammed`, so a value-initialised status claims nothing.
enum class Status : U8 { notProgrammed = 0, programmed = 1 };

}  // namespace PacketBuffer

struct Config : Qel::Entity {
  QEL_ENTITY(Config);
  QEL_ATTR(bool, enabled);
};

// Inherits `enabled` from `Config`.
struct MirrorOnDropConfig : Config {
  QEL_ENTITY(MirrorOnDropConfig, Config);
};

}  // namespace FlowTracking
