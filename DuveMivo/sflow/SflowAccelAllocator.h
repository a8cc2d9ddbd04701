#pragma once

#include "platform/framework/Bitmap.h"
#include "platform/framework/Types.h"

namespace Hardware::Duve::Mivo {

/// Counts of operations, not of indexes in use: a free of a free index counts too.
struct SflowAccelAllocatorResourceStatistics {
  U32 allocatedCount = 0;
  U32 freedCount = 0;

  void allocatedCountInc(U32 n) { allocatedCount += n; }
  void freedCountInc(U32 n) { freedCount += n; }
};

/// Hands out the indexes 0 to `size` - 1, lowest free first, and takes them back. Its owners remember what each index
/// stands for.
class SflowAccelAllocator : public Pelto::Node {
 public:
  static constexpr U32 maxSize = 0xFFFFF;
  static constexpr U32 invalidIdx = 0xFFFFFFFF;

  /// Throws `Qel::RangeException` for a size above `maxSize`.
  explicit SflowAccelAllocator(U32 size);

  U32 size() const { return size_; }
  const SflowAccelAllocatorResourceStatistics& stats() const { return stats_; }
  bool isFree(U32 index) const { return freeBmp_.bit(index); }

  /// A free index, now in use, or `invalidIdx`.
  U32 allocateIndex();
  /// Takes the index if it is free. An index at or above `size` is refused.
  bool allocateIndexAtPos(U32 index);
  /// An index at or above `size` is ignored.
  void freeIndex(U32 index);

 private:
  U32 size_;
  SflowAccelAllocatorResourceStatistics stats_;
  Ruk::HBitmap freeBmp_;
};

Pelto::Ptr<SflowAccelAllocator> sflowAccelAllocatorFactory(U32 size);
inline Pelto::Ptr<SflowAccelAllocator> SflowAccelAllocatorIs(U32 size) { return sflowAccelAllocatorFactory(size); }

}  // namespace Hardware::Duve::Mivo
