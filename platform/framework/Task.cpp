/*
 * Puts tasks on the current event loop by priority. A timer task's timer calls `scheduleTask` when
 * it fires, so a delay ends in the same queue.
 */
#include "platform/framework/Task.h"

#include <algorithm>

#include "platform/framework/Process.h"

namespace Ruk {

Pelto::Ptr<TaskScheduler> TaskSchedulerRoot::findOrCreateScheduler() {
  return AgentBase::Process::current().instance<TaskScheduler>();
}

Task::Task(Pelto::Ptr<TaskScheduler> scheduler, TaskPriority priority, Pelto::String name, std::function<void()> action)
    : Activity(std::move(action)), scheduler_(std::move(scheduler)), priority_(priority), name_(std::move(name)) {}

Task::Task(Pelto::String name, std::function<void()> action)
    : Task(nullptr, normalPriority, std::move(name), std::move(action)) {}

void Task::taskPriorityIs(TaskPriority priority) {
  // The new priority is stored either way; only a queued task whose priority changes is enqueued
  // again.
  if (std::exchange(priority_, priority) != priority && queued()) {
    enqueue(EventLoop::current().tasks_, priority_);
  }
}

void Task::scheduleTask() {
  if (!queued()) {
    enqueue(EventLoop::current().tasks_, priority_);
  }
}

void TimerTask::scheduleTaskDelay(Qel::Seconds delay) { timer_.timeMinIs(Qel::System::currentTime() + delay); }

void TimerTask::scheduleTaskLowestDelay(Qel::Seconds delay) {
  // With nothing pending `timeMin` is `endOfTime`, so the new time wins.
  timer_.timeMinIs(std::min(timer_.timeMin(), Qel::System::currentTime() + delay));
}

void TimerTask::stopTimerTask() {
  // Both steps are needed: the timer may have fired and left the task queued.
  timer_.timeMinIs(Qel::endOfTime);
  unscheduleTask();
}

}  // namespace Ruk
