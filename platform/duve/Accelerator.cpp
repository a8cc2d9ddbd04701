/*
 * Lays out one ring within memory that several share: its counters first, then its slots.
 */
#include "platform/duve/Accelerator.h"

#include "platform/framework/Assert.h"

namespace SchanAccel {

RingMemory::RingMemory(std::span<U8> memory, std::size_t index, std::size_t count) {
  // Rounded down to whole 64-bit words to keep every ring aligned: 1000 bytes for 3 rings give 328
  // each.
  const std::size_t share = memory.size() / count / sizeof(U64) * sizeof(U64);
  QEL_ASSERT(share >= sizeof(Counters) + sizeof(RingSlot), memory.size() << " bytes do not hold " << count << " rings");
  U8* const start = memory.data() + index * share;
  counters_ = reinterpret_cast<Counters*>(start);
  slots_ = {reinterpret_cast<RingSlot*>(start + sizeof(Counters)), (share - sizeof(Counters)) / sizeof(RingSlot)};
}

}  // namespace SchanAccel
