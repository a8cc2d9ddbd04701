/*
 * Runs tasks and timers on one thread against simulated time. An activity sits in at most one
 * queue and leaves it before its action runs, so the action may queue it again. Tasks go before
 * due timers, and `advance` moves the clock on only when nothing is left to run at the present
 * instant.
 */
#include "platform/framework/EventLoop.h"

#include <cmath>

#include "platform/framework/Assert.h"
#include "platform/framework/Process.h"

namespace Ruk {
namespace {

constexpr double ticksPerSecond = 1e9;
/// Far beyond any real work: tasks that wake each other for ever end in an assertion instead of a hang.
constexpr U64 maxTurnsAtOneInstant = 20'000'000;

EventLoop* currentLoop = nullptr;

}  // namespace

EventLoop::EventLoop() : now_(ticks(startTime)) {
  QEL_ASSERT(!currentLoop, "one event loop at a time");
  currentLoop = this;
}

EventLoop::~EventLoop() {
  // Activities may outlive the loop; `dequeue` clears their `queue_`, so their destructors do not
  // touch a dead map.
  for (Queue* queue : {&tasks_, &timers_}) {
    while (!queue->empty()) {
      queue->begin()->second->dequeue();
    }
  }
  currentLoop = nullptr;
}

EventLoop& EventLoop::current() {
  QEL_ASSERT(currentLoop, "no event loop exists");
  return *currentLoop;
}

S64 EventLoop::ticks(Qel::Seconds time) { return std::llround(time * ticksPerSecond); }

Qel::Seconds EventLoop::now() const { return static_cast<double>(now_) / ticksPerSecond; }

bool EventLoop::turn() {
  const bool timerDue = !timers_.empty() && timers_.begin()->first.first <= now_;
  if (tasks_.empty() && !timerDue) {
    return false;
  }
  Activity* next = (tasks_.empty() ? timers_ : tasks_).begin()->second;
  next->dequeue();
  running_ = next;
  next->run();
  running_ = nullptr;
  return true;
}

void EventLoop::settle() {
  for (U64 turns = 0; turn(); ++turns) {
    QEL_ASSERT(turns < maxTurnsAtOneInstant, "the tasks never come to rest");
  }
}

void EventLoop::advance(Qel::Seconds duration) {
  const S64 end = now_ + ticks(duration);
  settle();
  // The queue is read afresh each round, so a timer that a callback sets for no later than `end`
  // still runs in this call.
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    now_ = timers_.begin()->first.first;
    settle();
  }
  now_ = end;
}

Activity::Activity(std::function<void()> action)
    : action_(std::make_shared<const std::function<void()>>(std::move(action))) {}

Activity::~Activity() {
  dequeue();
  // Destroyed by its own action: `running_` must not keep pointing here while the rest of that
  // action runs.
  if (running()) {
    currentLoop->running_ = nullptr;
  }
}

void Activity::enqueue(EventLoop::Queue& queue, S64 rank) {
  dequeue();
  queue_ = &queue;
  // The rising serial makes each key unique, so `emplace` always inserts, and equal ranks run in
  // the order of queueing.
  position_ = queue.emplace(std::pair(rank, ++EventLoop::current().lastSerial_), this).first;
}

void Activity::dequeue() {
  if (queue_) {
    std::exchange(queue_, nullptr)->erase(position_);
  }
}

bool Activity::running() const { return currentLoop && currentLoop->running_ == this; }

void Activity::run() {
  if (!claim_.cancelled()) {
    // This copy keeps the function alive if the action destroys its activity.
    const auto action = action_;
    Pelto::Owner::Scope scope(claim_.owner());
    (*action)();
  }
}

}  // namespace Ruk

namespace Qel {

Pelto::Ptr<const ActivityManager> activityManager() {
  return AgentBase::Process::current().instance<ActivityManager>();
}

}  // namespace Qel
