#pragma once

#include <functional>
#include <limits>
#include <map>

#include "platform/framework/Owner.h"
#include "platform/framework/Types.h"

namespace Ruk {

class Activity;

/// The one thread's loop, and simulated time, which starts above zero and moves only in `advance`.
class EventLoop {
 public:
  static constexpr Qel::Seconds startTime = 1000;

  /// It is the current loop for as long as it lives.
  EventLoop();
  EventLoop(const EventLoop&) = delete;
  ~EventLoop();

  static EventLoop& current();

  Qel::Seconds now() const;

  /// Runs one task, or else one timer that is due. Answers false if there was neither.
  bool turn();
  /// Turns until nothing is left to run now; it does not wait for timers.
  void settle();
  /// Lets time pass, settling at every timer on the way.
  void advance(Qel::Seconds duration);

 private:
  friend class Activity;
  friend class Task;
  friend class Timer;

  /// By priority or by time, then first in, first out.
  using Queue = std::map<std::pair<S64, U64>, Activity*>;

  /// Time is counted in whole nanoseconds, so that waits add up exactly.
  static S64 ticks(Qel::Seconds time);

  Queue tasks_;
  Queue timers_;
  S64 now_;
  U64 lastSerial_ = 0;
  const Activity* running_ = nullptr;
};

/// Something that the loop calls. It leaves the loop when it is destroyed, which may happen during its own run.
class Activity {
 public:
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

 protected:
  explicit Activity(std::function<void()> action);
  ~Activity();

  void enqueue(EventLoop::Queue& queue, S64 rank);
  void dequeue();
  bool queued() const { return queue_ != nullptr; }
  bool running() const;

 private:
  friend class EventLoop;

  void run();

  Pelto::Ptr<const std::function<void()>> action_;
  EventLoop::Queue* queue_ = nullptr;
  EventLoop::Queue::iterator position_;
  Pelto::Owner::Claim claim_;
};

}  // namespace Ruk

namespace Qel {

inline constexpr Seconds endOfTime = std::numeric_limits<Seconds>::infinity();

/// The framework's clock.
struct Clock : Pelto::Node {
  Seconds now() const { return Ruk::EventLoop::current().now(); }
};

struct ActivityManager {
  const Pelto::Ptr<Clock>& clock() const { return clock_; }

 private:
  Pelto::Ptr<Clock> clock_ = std::make_shared<Clock>();
};

Pelto::Ptr<const ActivityManager> activityManager();

namespace System {

inline Seconds currentTime() { return Ruk::EventLoop::current().now(); }

}  // namespace System
}  // namespace Qel
