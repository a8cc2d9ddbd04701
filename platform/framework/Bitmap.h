#pragma once

#include <set>
#include <vector>

#include "platform/framework/Types.h"

namespace Ruk {

using IdSet = std::set<U32>;

/// Bits numbered from `firstIndex`, with a summary level that makes the search for a set bit short.
class HBitmap {
 public:
  HBitmap(U32 firstIndex, U32 size, bool initiallySet);

  U32 firstIndex() const { return firstIndex_; }
  U32 size() const { return size_; }
  U32 setCount() const { return setCount_; }
  bool contains(U32 index) const { return index >= firstIndex_ && index - firstIndex_ < size_; }

  /// False for an index outside the bitmap.
  bool bit(U32 index) const;
  void bitIs(U32 index, bool set);

  /// The lowest set bit that is not below `from`.
  std::optional<U32> findSet(U32 from = 0) const;

 private:
  U32 firstIndex_;
  U32 size_;
  U32 setCount_ = 0;
  std::vector<U64> words_;
  std::vector<U64> nonZeroWords_;
};

/// A pool of the numbers `first` to `last` that hands out the lowest free one.
class NumAllocator {
 public:
  NumAllocator(U32 first, U32 last) : free_(first, last - first + 1, true) {}

  std::optional<U32> alloc();
  /// Takes a given number; false if it is taken already or not of this pool.
  bool reserve(U32 number);
  /// A number that is free already or not of this pool is ignored.
  void free(U32 number);

  bool isAllocated(U32 number) const { return free_.contains(number) && !free_.bit(number); }
  U32 freeCount() const { return free_.setCount(); }
  U32 allocatedCount() const { return free_.size() - freeCount(); }

 private:
  HBitmap free_;
};

}  // namespace Ruk
