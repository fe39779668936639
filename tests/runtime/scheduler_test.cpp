/*
 * Runs timers and ticks on a clock that moves only when a test advances it, so no test waits for
 * real time. Callbacks run inside the advance, at the moment each is due, and note their order,
 * count or time for the checks that follow. Every scheduler here is made with 60 frames a second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/scheduler.h"

namespace mg {
namespace {

TEST(Scheduler, RunsTimersInTimeThenSchedulingOrder) {
  Scheduler s(60);
  std::vector<std::string> order;
  s.after(100, [&] { order.push_back("b100"); });
  s.after(50, [&] { order.push_back("a50"); });
  s.after(100, [&] { order.push_back("c100"); });
  s.after(100, [&] { order.push_back("d100"); });
  s.advanceMs(99);
  EXPECT_EQ(order, (std::vector<std::string>{"a50"}));
  s.advanceMs(1);
  EXPECT_EQ(order, (std::vector<std::string>{"a50", "b100", "c100", "d100"}));
}

TEST(Scheduler, TimerScheduledInsideACallbackRunsInTheSameAdvanceWhenDue) {
  Scheduler s(60);
  std::vector<double> fired;
  s.after(10, [&] {
    fired.push_back(s.nowMs());
    s.after(10, [&] { fired.push_back(s.nowMs()); });
  });
  // The callback sees the clock at 10, not 25, so the timer it sets is due at 20 and still falls
  // within this advance.
  s.advanceMs(25);
  EXPECT_EQ(fired, (std::vector<double>{10, 20}));
  EXPECT_EQ(s.nowMs(), 25);
}

TEST(Scheduler, RepeatingTimerKeepsItsPeriodWithoutDrift) {
  Scheduler s(60);
  int count = 0;
  TimerId id = s.every(1000, [&] { ++count; });
  s.advanceMs(999);
  EXPECT_EQ(count, 0);
  s.advanceMs(1);
  EXPECT_EQ(count, 1);
  // The clock now stands at 60000, so one long advance must have made up all 59 remaining calls.
  s.advanceMs(59000);
  EXPECT_EQ(count, 60);
  s.cancel(id);
  s.advanceMs(5000);
  EXPECT_EQ(count, 60);
}

TEST(Scheduler, RepeatingTimerCanCancelItself) {
  Scheduler s(60);
  int count = 0;
  // Declared before the call because the callback captures it by reference; its value is known
  // only once every() has returned.
  TimerId id = 0;
  id = s.every(100, [&] {
    if (++count == 3) s.cancel(id);
  });
  s.advanceMs(1000);
  EXPECT_EQ(count, 3);
}

TEST(Scheduler, HandleRestartStopsTheOldTimer) {
  Scheduler s(60);
  TimerHandle h;
  int first = 0, second = 0;
  h.startRepeating(s, 1000, [&] { ++first; });
  s.advanceMs(1500);
  h.startRepeating(s, 1000, [&] { ++second; });
  // The second timer starts at 1500 and fires at 2500, 3500 and 4500. The first fired once, at
  // 1000, and would have fired again at 2000.
  s.advanceMs(3000);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  h.stop();
  EXPECT_FALSE(h.running());
  s.advanceMs(3000);
  EXPECT_EQ(second, 3);
}

TEST(Scheduler, OwnedTimerDiesWithItsOwner) {
  Scheduler s(60);
  int fired = 0;
  auto owner = std::make_shared<int>(0);
  s.after(
      10, [&] { ++fired; }, owner, true);
  s.after(
      20, [&] { ++fired; }, owner, true);
  s.advanceMs(15);
  // The timer due at 10 has run; the one due at 20 loses its owner at 15 and must not run.
  owner.reset();
  s.advanceMs(15);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, TicksAtTheFrameRateAndBeforeTimersDueAtTheSameMoment) {
  Scheduler s(60);
  std::vector<std::string> order;
  s.setTickHandler([&] { order.push_back("tick"); });
  s.after(1000, [&] { order.push_back("timer"); });
  s.advanceMs(1000);
  // The sixtieth tick falls at 1000 ms, together with the timer, and goes first.
  EXPECT_EQ(s.tickCount(), 60u);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], "tick");
  EXPECT_EQ(order.back(), "timer");
}

TEST(Scheduler, ZeroPeriodRepeatIsFloored) {
  Scheduler s(60);
  int count = 0;
  // A period of zero counts as 1 ms, hence ten calls in 10 ms. Without a floor the timer would
  // always be due again at once and the advance would not end.
  s.every(0, [&] { ++count; });
  s.advanceMs(10);
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace mg
