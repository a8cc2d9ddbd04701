/*
 * Finds and marks ids, wrapping to the pool's start when none is free from `next_` on.
 */
#include "platform/nox/GroupAllocator.h"

namespace Nox::NoxTapAgg {

U16 GroupAllocator::findFreeGroupId() const {
  const auto id = free_.findSet(next_);
  return static_cast<U16>(id ? *id : free_.findSet().value_or(0));
}

void GroupAllocator::freeGroupBitmapIs(U16 id, bool free) {
  // A repeated mark leaves `next_` alone.
  if (!free_.contains(id) || free_.bit(id) == free) {
    return;
  }
  free_.bitIs(id, free);
  if (!free) {
    next_ = id + 1U;
  }
}

}  // namespace Nox::NoxTapAgg
