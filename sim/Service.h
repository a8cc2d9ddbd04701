#pragma once

#include <deque>

#include "platform/framework/Task.h"
#include "sim/Peer.h"

namespace Sim {

/// What a scenario can do to any peer service.
struct ServiceKnobs : Qel::Entity {
  QEL_ENTITY(ServiceKnobs);
  /// Requests wait, and are answered in their order once this is cleared.
  QEL_ATTR(bool, hold);
  /// Requests are refused.
  QEL_ATTR(bool, fail);
  /// The size of the service's pool; without a value, all that the hardware has.
  QEL_ATTR(std::optional<U32>, capacity);
};

/// A peer that answers from a later task, never inside the call that asks, and in the order asked.
class Service : public Peer {
 protected:
  Service(const Pelto::String& name, Pelto::Ptr<const ServiceKnobs> knobs);

  void later(std::function<void()> answer);
  void dropAnswers() { answers_.clear(); }

  bool failing() const { return knobs_->fail(); }
  /// Whether the scenario's `capacity` leaves room beside what is in use.
  bool hasRoom(std::size_t used) const { return !knobs_->capacity() || used < *knobs_->capacity(); }

 private:
  void answerNext();

  Pelto::Ptr<const ServiceKnobs> knobs_;
  std::deque<std::function<void()>> answers_;
  Ruk::Task task_;
};

}  // namespace Sim
