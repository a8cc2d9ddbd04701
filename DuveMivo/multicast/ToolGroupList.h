#pragma once

#include <map>

#include "DuveMivo/multicast/ToolGroup.h"

namespace Hardware::Duve::Mivo {

/// A set of tool groups, by the identity of each; an entry holds its group. Every writer stores true. Nobody watches
/// it.
class ToolGroupList : public Pelto::Node {
 public:
  /// Walked by group id, so that retries come in the same order every run; two objects of one id stay apart.
  struct ByGroupId {
    bool operator()(const Pelto::Ptr<ToolGroup>& a, const Pelto::Ptr<ToolGroup>& b) const {
      return a->groupId() != b->groupId() ? a->groupId() < b->groupId() : std::less<>()(a.get(), b.get());
    }
  };
  using Entries = std::map<Pelto::Ptr<ToolGroup>, bool, ByGroupId>;

  static Pelto::Ptr<ToolGroupList> ToolGroupListIs() { return std::make_shared<ToolGroupList>(); }

  const Entries& tg() const { return tg_; }
  bool tg(const Pelto::Ptr<ToolGroup>& group) const {
    const auto entry = tg_.find(group);
    return entry != tg_.end() && entry->second;
  }
  bool tgHas(const Pelto::Ptr<ToolGroup>& group) const { return tg_.contains(group); }
  void tgIs(const Pelto::Ptr<ToolGroup>& group, bool value) { tg_.insert_or_assign(group, value); }
  /// Answers the value removed, false if the group was absent, and lets go of the group.
  bool tgDel(const Pelto::Ptr<ToolGroup>& group) {
    const auto removed = tg_.extract(group);
    return removed && removed.mapped();
  }
  void tgDelAll() { tg_.clear(); }

 private:
  Entries tg_;
};

inline Pelto::Ptr<ToolGroupList> toolGroupListFactory() { return ToolGroupList::ToolGroupListIs(); }

}  // namespace Hardware::Duve::Mivo
