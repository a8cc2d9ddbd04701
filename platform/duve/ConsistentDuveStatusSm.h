#pragma once

#include <functional>

#include "platform/entities/DuveStatus.h"
#include "platform/framework/Reactor.h"
#include "platform/framework/Task.h"

namespace Hardware::Duve {

/// Keeps a copy of the Duve status that never shows a port map half changed. What changes while `portMapValid` is clear
/// is held back until it is set again; then entries go from the top down, and come from the bottom up. It numbers the
/// FAPs' arrivals in `fapArrivals`.
class ConsistentDuveStatusSm : public Qel::Reactor {
 public:
  /// `beforeTaking` runs at each change that the copy takes, once it has dropped what left and before it takes what
  /// came: `duveStatus` then holds what the copy is about to hold.
  ConsistentDuveStatusSm(
      Pelto::Ptr<const Status> duveStatus, Pelto::Ptr<Status> consistentDuveStatus,
      std::function<void()> beforeTaking = [] {});
  ~ConsistentDuveStatusSm() override;

  const Pelto::Ptr<Status>& consistentDuveStatus() const { return consistentDuveStatus_; }

 private:
  /// What one attribute of the copy has yet to take over.
  struct Mirror;

  template <class T>
  void mirror(const Qel::Attr<T>& from, Qel::Attr<T>& to);
  template <class K, class V>
  void mirror(const Qel::Map<K, V>& from, Qel::Map<K, V>& to);
  void refresh();
  void numberArrivals();

  Pelto::Ptr<const Status> duveStatus_;
  Pelto::Ptr<Status> consistentDuveStatus_;
  std::function<void()> beforeTaking_;
  std::vector<Mirror> mirrors_;
};

/// Calls its callback once, from the event loop, when the status has a valid port map.
class DuveStatusWaitSm : public Qel::Reactor {
 public:
  DuveStatusWaitSm(Pelto::Ptr<const Status> duveStatus, std::function<void()> onConsistent);

 private:
  void check();

  Pelto::Ptr<const Status> duveStatus_;
  std::function<void()> onConsistent_;
  Ruk::Task task_;
};

}  // namespace Hardware::Duve
