/*
 * Defines the ring's entities and posts batches to it.
 */
#include "platform/duve/CmdRing.h"

#include "platform/framework/Reflection.h"

namespace SchanAccel {

QEL_DEFINE(CmdRingConfig);
QEL_DEFINE(CmdRingStatus);

}  // namespace SchanAccel

void Hardware::Duve::cmdBatchEnqHelper(const Pelto::Ptr<SchanAccel::CmdRingConfig>& ring,
                                       const Pelto::Ptr<SchanAccel::SchanCmds>& batch) {
  if (!batch->cmd().empty()) {
    ring->doCmdBatchEnq(batch);
    // Comes after the enqueue, because the rise prompts the ring's reader to drain the queue.
    ring->enqueueVersionInc(1);
  }
}
