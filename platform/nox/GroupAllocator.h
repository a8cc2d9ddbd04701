#pragma once

#include "platform/framework/Bitmap.h"

namespace Nox::NoxTapAgg {

/// The pool of TAP group ids. It is searched next-fit, from behind the id taken last: an id that has just been freed
/// still has the removal of its multicast group queued.
class GroupAllocator : public Pelto::Node {
 public:
  static constexpr U16 firstGroupId = 1;
  static constexpr U16 lastGroupId = 65534;

  explicit GroupAllocator(U16 last = lastGroupId) : free_(firstGroupId, last, true) {}

  /// Marks nothing; 0 if every id is taken.
  U16 findFreeGroupId() const;

  /// True for a free id. An id outside the pool is never free.
  bool freeGroupBitmap(U16 id) const { return free_.bit(id); }
  void freeGroupBitmapIs(U16 id, bool free);
  void freeGroupBitmapDel(U16 id) { freeGroupBitmapIs(id, false); }

 private:
  Ruk::HBitmap free_;
  U32 next_ = firstGroupId;
};

}  // namespace Nox::NoxTapAgg
