/*
 * Queues a timer on the current loop, raising a time already past to the loop's present.
 */
#include "platform/framework/Timer.h"

#include <algorithm>

namespace Ruk {

void Timer::timeMinIs(Qel::Seconds time) {
  timeMin_ = time;
  if (time == Qel::endOfTime) {
    dequeue();
  } else {
    EventLoop& loop = EventLoop::current();
    enqueue(loop.timers_, std::max(EventLoop::ticks(time), loop.now_));
  }
}

}  // namespace Ruk
