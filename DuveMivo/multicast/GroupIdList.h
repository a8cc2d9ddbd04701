#pragma once

#include <map>

#include "platform/entities/VaveZirUze.h"

namespace Hardware::Duve::Mivo {

/// A set of TAP group ids, held by value. Every writer stores true.
class GroupIdList {
 public:
  const std::map<VaveZirUze::GroupId, bool>& group() const { return group_; }
  bool group(VaveZirUze::GroupId id) const {
    const auto entry = group_.find(id);
    return entry != group_.end() && entry->second;
  }

  void groupIs(VaveZirUze::GroupId id, bool value) { group_[id] = value; }
  /// Answers the value that was stored.
  bool groupDel(VaveZirUze::GroupId id) {
    const auto removed = group_.extract(id);
    return removed && removed.mapped();
  }
  void groupDelAll() { group_.clear(); }

  explicit operator bool() const { return !group_.empty(); }
  bool operator==(const GroupIdList&) const = default;

 private:
  std::map<VaveZirUze::GroupId, bool> group_;

 public:
  QEL_FIELDS(group_);
};

}  // namespace Hardware::Duve::Mivo
