/*
 * Keeps one bit per index, set while the index is free, so a free index is found by looking for a
 * set bit.
 */
#include "DuveMivo/sflow/SflowAccelAllocator.h"

#include "platform/framework/Bounded.h"
#include "platform/framework/Trace.h"

namespace Hardware::Duve::Mivo {
namespace {

QEL_TRACE_FACILITY("SflowAccelAllocator");

U32 checkedSize(U32 size) {
  if (size > SflowAccelAllocator::maxSize) {
    throw Qel::RangeException("Hardware::Duve::Mivo::SflowAccelAllocator::size < 0 or > 0xfffff not allowed");
  }
  return size;
}

}  // namespace

// `size_` is checked before the bitmap is made from it: 0xFFFFF is accepted, 0x100000 throws.
SflowAccelAllocator::SflowAccelAllocator(U32 size) : size_(checkedSize(size)), freeBmp_(0, size_, true) {}

U32 SflowAccelAllocator::allocateIndex() {
  const std::optional<U32> index = freeBmp_.findSet();
  if (!index) {
    return invalidIdx;
  }
  // The bit was just found set, so this call is not refused and its result needs no check.
  allocateIndexAtPos(*index);
  return *index;
}

bool SflowAccelAllocator::allocateIndexAtPos(U32 index) {
  TRACE(8, "SflowAccelAllocator::allocateIndexAtPos index: {}", index);
  if (!freeBmp_.bit(index)) {
    TRACE(8, "SflowAccelAllocator::allocateIndexAtPos No space for id: {}", index);
    return false;
  }
  freeBmp_.bitIs(index, false);
  stats_.allocatedCountInc(1);
  return true;
}

void SflowAccelAllocator::freeIndex(U32 index) {
  TRACE(8, "SflowAccelAllocator::freeIndex index: {}", index);
  if (freeBmp_.contains(index)) {
    freeBmp_.bitIs(index, true);
  }
  // Counted even when nothing was freed, as for an index out of range.
  stats_.freedCountInc(1);
}

Pelto::Ptr<SflowAccelAllocator> sflowAccelAllocatorFactory(U32 size) {
  return std::make_shared<SflowAccelAllocator>(size);
}

}  // namespace Hardware::Duve::Mivo
