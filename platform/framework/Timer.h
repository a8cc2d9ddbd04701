#pragma once

#include "platform/framework/EventLoop.h"

namespace Ruk {

/// Calls its action once, from the loop, when the time set by `timeMinIs` has come.
class Timer : Activity {
 public:
  explicit Timer(std::function<void()> action) : Activity(std::move(action)) {}

  /// Replaces the wake-up time. One that has passed, such as 0, means the next turn; `Qel::endOfTime` means never.
  void timeMinIs(Qel::Seconds time);
  /// `Qel::endOfTime` unless a wake-up is pending.
  Qel::Seconds timeMin() const { return queued() ? timeMin_ : Qel::endOfTime; }

 private:
  Qel::Seconds timeMin_ = Qel::endOfTime;
};

/// An agent's source of timers. Simulated time is exact and the loop keeps timers in order, so the wheel's geometry is
/// only recorded.
struct TimerWheel : Pelto::Node {
  /// A timer of this wheel.
  struct Notifiee : Timer {
    Notifiee(Pelto::Ptr<const TimerWheel> owner, std::function<void()> action)
        : Timer(std::move(action)), wheel(std::move(owner)) {}

    const Pelto::Ptr<const TimerWheel> wheel;
  };

  TimerWheel(Pelto::Ptr<const Qel::Clock> clock, U32 tick, U32 maxTicks, bool ordered, U32 bucketSize)
      : systemClock(std::move(clock)),
        tickMsecs(tick),
        initialMaxTicks(maxTicks),
        preserveOrder(ordered),
        defaultBucketSize(bucketSize) {}

  const Pelto::Ptr<const Qel::Clock> systemClock;
  const U32 tickMsecs;
  const U32 initialMaxTicks;
  const bool preserveOrder;
  const U32 defaultBucketSize;
};

}  // namespace Ruk
