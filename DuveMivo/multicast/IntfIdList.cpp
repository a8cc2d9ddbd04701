/*
 * Compares and prints interface sets; the component lookup relies on the comparison to match
 * member lists.
 */
#include "DuveMivo/multicast/IntfIdList.h"

#include "platform/framework/Assert.h"

namespace Hardware::Duve::Mivo {

bool IntfIdList::isEqual(const IntfIdList* other) const {
  QEL_ASSERT(other);
  // With equal sizes, one-way inclusion is enough: [1, 2] and [1, 3] differ as soon as 2 is
  // missed.
  if (intf.size() != other->intf.size()) {
    return false;
  }
  for (const auto& [member, flag] : intf) {
    QEL_ASSERT_AS(flag, "*myIt");
    if (!other->intf.has(member)) {
      return false;
    }
  }
  return true;
}

Pelto::String IntfIdList::toString() const {
  Pelto::String text = "[ ";
  for (const auto& [member, flag] : intf) {
    text += member.stringValue() + ", ";
  }
  return text + "]";
}

}  // namespace Hardware::Duve::Mivo
