#pragma once

#include "platform/framework/Timer.h"

namespace Ruk {

/// A lower number runs first.
using TaskPriority = U8;
inline constexpr TaskPriority normalPriority = 3;

/// Decides when its tasks should give up the thread. Simulated work takes no time, so they never need to unless a
/// policy is scripted.
class TaskScheduler : public Pelto::Node {
 public:
  /// The policy answers every `taskShouldYield`, inside a run or not.
  void yieldPolicyIs(std::function<bool()> policy) { yieldPolicy_ = std::move(policy); }
  bool shouldYield() const { return yieldPolicy_ && yieldPolicy_(); }

 private:
  std::function<bool()> yieldPolicy_;
};

struct TaskSchedulerRoot {
  /// The scheduler of the agent's process.
  static Pelto::Ptr<TaskScheduler> findOrCreateScheduler();
};

/// Cooperative work: once scheduled, its action runs once from the loop, first in, first out within its priority.
class Task : Activity {
 public:
  Task(Pelto::Ptr<TaskScheduler> scheduler, TaskPriority priority, Pelto::String name, std::function<void()> action);
  /// A task of normal priority that is never asked to yield.
  Task(Pelto::String name, std::function<void()> action);

  const Pelto::String& taskName() const { return name_; }
  const Pelto::Ptr<TaskScheduler>& taskScheduler() const { return scheduler_; }
  TaskPriority taskPriority() const { return priority_; }
  void taskPriorityIs(TaskPriority priority);

  /// A task that is scheduled already keeps its place.
  void scheduleTask();
  void unscheduleTask() { dequeue(); }
  bool taskScheduled() const { return queued(); }
  bool taskCurrentlyRunning() const { return running(); }
  bool taskShouldYield() const { return scheduler_ && scheduler_->shouldYield(); }

  U64 taskWorkCount() const { return workCount_; }
  void taskWorkCountInc(U64 count) { workCount_ += count; }
  U64 taskWorkPending() const { return workPending_; }
  void taskWorkPendingIs(U64 count) { workPending_ = count; }

 private:
  Pelto::Ptr<TaskScheduler> scheduler_;
  TaskPriority priority_;
  Pelto::String name_;
  U64 workCount_ = 0;
  U64 workPending_ = 0;
};

/// A task that can also be scheduled after a delay.
class TimerTask : public Task {
 public:
  using Task::Task;

  /// Replaces a pending delay.
  void scheduleTaskDelay(Qel::Seconds delay);
  /// Keeps a pending delay that ends sooner.
  void scheduleTaskLowestDelay(Qel::Seconds delay);
  /// No further run until it is scheduled again.
  void stopTimerTask();

 private:
  Timer timer_{[this] { scheduleTask(); }};
};

}  // namespace Ruk
