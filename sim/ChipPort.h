#pragma once

#include <set>

#include "platform/duve/Accelerator.h"
#include "sim/ChipStore.h"

namespace Sim {

/// The entries of one chip that requests have written, each once however often it was written: table and register
/// entries, and the keys of exact-match databases that were inserted or deleted.
struct EntriesWritten {
  std::set<ChipStore::Location> locations;
  std::set<ChipStore::ExactMatchKey> keys;

  std::size_t size() const { return locations.size() + keys.size(); }
};

/// A chip's end of the S-channel: carries out one request of `requestWords` words. A read leaves its image in the
/// message, after the reply's header; a bulk transfer copies to or from `bus`. What the request writes is added to
/// `written`, if given.
SchanAccel::AccelErrorState executeRequest(ChipStore& chip, SchanAccel::schan_xmsg_user_& message, U32 requestWords,
                                           Hardware::Duve::DmaMemory& bus, EntriesWritten* written = nullptr);

}  // namespace Sim
