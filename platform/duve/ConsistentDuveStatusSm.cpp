#include "platform/duve/ConsistentDuveStatusSm.h"

#include <ranges>

#include "platform/framework/Reflection.h"

namespace Hardware::Duve {

struct ConsistentDuveStatusSm::Mirror {
  std::function<void()> withdraw = [] {};
  std::function<void()> publish;
};

ConsistentDuveStatusSm::ConsistentDuveStatusSm(Pelto::Ptr<const Status> duveStatus,
                                               Pelto::Ptr<Status> consistentDuveStatus,
                                               std::function<void()> beforeTaking)
    : duveStatus_(std::move(duveStatus)),
      consistentDuveStatus_(std::move(consistentDuveStatus)),
      beforeTaking_(std::move(beforeTaking)) {
  Qel::zipAttributes(*duveStatus_, *consistentDuveStatus_, [this](const auto& from, auto& to) { mirror(from, to); });
  refresh();
}

ConsistentDuveStatusSm::~ConsistentDuveStatusSm() = default;

template <class T>
void ConsistentDuveStatusSm::mirror(const Qel::Attr<T>& from, Qel::Attr<T>& to) {
  mirrors_.push_back({.publish = [&from, &to] { to.is(from()); }});
  watch(from, &ConsistentDuveStatusSm::refresh);
}

template <class K, class V>
void ConsistentDuveStatusSm::mirror(const Qel::Map<K, V>& from, Qel::Map<K, V>& to) {
  const std::vector<K> keys = from.keys();
  const auto stale = std::make_shared<std::set<K>>(keys.begin(), keys.end());
  const auto withdraw = [&from, &to, stale] {
    for (const K& key : std::set(*stale)) {
      if (!from.has(key)) {
        to.del(key);
      }
    }
  };
  const auto publish = [&from, &to, stale] {
    for (const K& key : std::exchange(*stale, {})) {
      if (const V* value = from.find(key)) {
        to.is(key, *value);
      }
    }
  };
  mirrors_.push_back({withdraw, publish});
  watch(from, [this, stale](const K& key) {
    stale->insert(key);
    refresh();
  });
}

void ConsistentDuveStatusSm::refresh() {
  if (!duveStatus_->portMapValid()) {
    return;
  }
  for (const Mirror& attribute : mirrors_ | std::views::reverse) {
    attribute.withdraw();
  }
  numberArrivals();
  beforeTaking_();
  for (const Mirror& attribute : mirrors_) {
    attribute.publish();
  }
}

// A FAP that comes, or whose id another chip takes, is numbered before anything of it is published, so that what its
// arrival makes is made after it and what the leaving made before.
void ConsistentDuveStatusSm::numberArrivals() {
  Status::FapArrivals& arrivals = consistentDuveStatus_->fapArrivals;
  std::erase_if(arrivals.ofFap, [this](const auto& entry) { return !duveStatus_->fapRevision.has(entry.first); });
  for (const auto& [fap, revision] : duveStatus_->fapRevision) {
    const FapRevision* known = consistentDuveStatus_->fapRevision.find(fap);
    if (!known || !(*known == revision)) {
      arrivals.ofFap[fap] = ++arrivals.last;
    }
  }
}

DuveStatusWaitSm::DuveStatusWaitSm(Pelto::Ptr<const Status> duveStatus, std::function<void()> onConsistent)
    : duveStatus_(std::move(duveStatus)),
      onConsistent_(std::move(onConsistent)),
      task_("DuveStatusWaitSm", callback(&DuveStatusWaitSm::check)) {
  watch(duveStatus_->portMapValid, [this] { task_.scheduleTask(); });
  task_.scheduleTask();
}

void DuveStatusWaitSm::check() {
  if (duveStatus_->portMapValid()) {
    unwatchAll();
    onConsistent_();
  }
}

}  // namespace Hardware::Duve
