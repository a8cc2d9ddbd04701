#pragma once

#include "platform/duve/Accelerator.h"

namespace Sim {

class ChipStore;

/// A chip's end of the S-channel: carries out one request of `requestWords` words. A read leaves its image in the
/// message, after the reply's header; a bulk transfer copies to or from `bus`.
SchanAccel::AccelErrorState executeRequest(ChipStore& chip, SchanAccel::schan_xmsg_user_& message, U32 requestWords,
                                           Hardware::Duve::DmaMemory& bus);

}  // namespace Sim
