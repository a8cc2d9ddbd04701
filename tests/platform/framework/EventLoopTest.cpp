/*
 * Checks when the loop calls handlers that were handed to it. Handlers append a letter to a shared
 * string, so one comparison shows both what ran and in which order. Nothing runs in the call that
 * schedules it: the string stays empty until the loop is settled or its clock is advanced. The
 * last case adds an owner whose cancelling silences the subscriptions and tasks made under it.
 */
#include "platform/framework/Task.h"
#include "tests/support/Fixtures.h"

namespace {

class EventLoop : public ProcessTest {
 protected:
  std::function<void()> note(char name) {
    return [this, name] { order += name; };
  }

  std::string order;
};

TEST_F(EventLoop, RunsTasksByPriorityThenFirstInFirstOut) {
  Ruk::Task a(nullptr, 3, "a", note('a'));
  Ruk::Task b(nullptr, 3, "b", note('b'));
  Ruk::Task c(nullptr, 1, "c", note('c'));
  // The handler destroys its own task and then still writes through its captures, so the task has
  // to keep the handler alive until it returns. Scheduling just before the reset shows that a
  // pending second run dies with the task.
  std::unique_ptr<Ruk::Task> d = std::make_unique<Ruk::Task>("d", [&] {
    EXPECT_TRUE(d->taskCurrentlyRunning());
    d->scheduleTask();
    d.reset();
    order += 'd';
  });
  // b is scheduled twice but runs once, at its first place. c has the lowest priority number and
  // overtakes the rest, which gives "cbda".
  for (Ruk::Task* task : {&b, d.get(), &a, &b, &c}) {
    task->scheduleTask();
  }
  EXPECT_EQ(order, "");
  loop.settle();
  EXPECT_EQ(order, "cbda");
}

TEST_F(EventLoop, ATimerFiresAtItsTimeAndNeverInsideTheCall) {
  Ruk::Timer soon(note('s'));
  Ruk::Timer later(note('l'));
  Ruk::Timer never(note('n'));
  soon.timeMinIs(0);
  later.timeMinIs(loop.now() + 2);
  never.timeMinIs(loop.now() + 1);
  // The later call replaces the time set before, so this timer does not fire one second on.
  never.timeMinIs(Qel::endOfTime);
  EXPECT_EQ(order, "");
  // Nineteen steps of 0.1 stop at 1.9, just short of the 2 that the later timer waits for.
  for (int tenth = 1; tenth < 20; ++tenth) {
    loop.advance(0.1);
  }
  EXPECT_EQ(order, "s");
  loop.advance(0.1);
  EXPECT_EQ(order, "sl");
}

TEST_F(EventLoop, ATimerTaskKeepsTheLowestDelayOrTakesTheLatest) {
  std::vector<Qel::Seconds> runs;
  Ruk::TimerTask task("t", [&] { runs.push_back(loop.now() - Ruk::EventLoop::startTime); });
  task.scheduleTaskDelay(1);
  task.scheduleTaskDelay(3);
  // The plain delay of 3 has replaced the 1, and the lowest of 3 and 4 leaves 3, the one run
  // recorded.
  task.scheduleTaskLowestDelay(4);
  loop.advance(10);
  task.scheduleTaskLowestDelay(1);
  task.stopTimerTask();
  loop.advance(10);
  EXPECT_EQ(runs, std::vector<Qel::Seconds>{3});
}

TEST_F(EventLoop, NothingOfACancelledOwnerRuns) {
  Qel::Attr<int> value;
  std::optional<Ruk::Task> task;
  Pelto::Subscription inherited;
  Pelto::Subscription owned;
  const auto unowned = value.onChange(note('u'));
  {
    const Pelto::Owner::Scope scope(&process);
    owned = value.onChange([&] {
      task.emplace("t", note('t')).scheduleTask();
      // Made while the owned handler runs, this subscription falls to the same owner, though the
      // scope below has closed by then. With the outer subscription and the task that makes the
      // three claims counted at the end.
      inherited = value.onChange(note('i'));
    });
  }
  value.is(1);
  process.cancel();
  value.is(2);
  loop.settle();
  EXPECT_EQ(order, "uu");
  EXPECT_EQ(process.claimCount(), 3U);
}

}  // namespace
