/*
 * Runs the queued answers one per task run, in order; `hold` stops the queue without emptying it,
 * and a change of it schedules the task again.
 */
#include "sim/Service.h"

#include "platform/framework/Reflection.h"

namespace Sim {

QEL_DEFINE(ServiceKnobs);

Service::Service(const Pelto::String& name, Pelto::Ptr<const ServiceKnobs> knobs)
    : knobs_(std::move(knobs)), task_(name, [this] { answerNext(); }) {
  watch(knobs_->hold, [this] { task_.scheduleTask(); });
}

void Service::later(std::function<void()> answer) {
  answers_.push_back(std::move(answer));
  task_.scheduleTask();
}

void Service::answerNext() {
  if (knobs_->hold() || answers_.empty()) {
    return;
  }
  const auto answer = std::move(answers_.front());
  // Popped before the call, since the answer may itself change `answers_`.
  answers_.pop_front();
  answer();
  if (!answers_.empty()) {
    task_.scheduleTask();
  }
}

}  // namespace Sim
