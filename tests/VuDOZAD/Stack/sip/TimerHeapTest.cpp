// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/sip/TimerHeap.h"

#include "support/FakeStackClock.h"

#include <QList>

#include <gtest/gtest.h>

using namespace stack;

TEST(TimerHeap, FiresInDueOrderAndHonoursCancel) {
    FakeStackClock clock;
    TimerHeap timers(clock);
    QList<int> fired;
    timers.schedule(20, [&] { fired.append(20); });
    timers.schedule(1, [&] { fired.append(1); });
    const auto cancelled = timers.schedule(5, [&] { fired.append(5); });
    // Timers with the same due time fire in the order they were scheduled, so fired records 1
    // before 2.
    timers.schedule(1, [&] { fired.append(2); }); // same due time: order of scheduling
    // msUntilNext gives the time until the earliest due timer, capped by its argument: 1 here, and
    // 10 after the first poll, when the next timer is 19 ms away.
    EXPECT_EQ(timers.msUntilNext(10), 1);
    EXPECT_TRUE(timers.cancel(cancelled));
    EXPECT_FALSE(timers.cancel(cancelled));

    // poll runs the callbacks that are due and returns how many ran; at time 0 none is due.
    EXPECT_EQ(timers.poll(), 0);
    clock.advance(1);
    EXPECT_EQ(timers.poll(), 2);
    EXPECT_EQ(timers.msUntilNext(10), 10) << "capped";
    clock.advance(19);
    EXPECT_EQ(timers.poll(), 1);
    EXPECT_EQ(fired, (QList<int>{1, 2, 20}));
    EXPECT_EQ(timers.size(), 0);
}

TEST(TimerHeap, CallbackMayScheduleAndCancel) {
    FakeStackClock clock;
    TimerHeap timers(clock);
    int count = 0;
    TimerHeap::TimerId other = 0;
    // The first callback cancels the later zero-delay timer before it can run and schedules a new
    // one, which the same poll also runs: 2 callbacks, and the +100 never happens.
    timers.schedule(0, [&] {
        ++count;
        timers.cancel(other);
        timers.schedule(0, [&] { ++count; });
    });
    other = timers.schedule(0, [&] { count += 100; });
    EXPECT_EQ(timers.poll(), 2);
    EXPECT_EQ(count, 2);
}

TEST(TimerHeap, ATimerWithSlackRidesOnOtherWakeUpsAndWakesOnlyWhenItsSlackRunsOut) {
    FakeStackClock clock;
    TimerHeap timers(clock);
    int told = 0;
    // The callback runs when the earliest wake-up moves earlier; told counts those moves.
    timers.setEarliestChanged([&] { ++told; });
    QList<int> fired;
    // The third argument is slack: due at 10, the timer may wait up to 100 ms longer, so its own
    // wake-up is at 110.
    timers.schedule(
        10, [&] { fired.append(10); }, 100);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(timers.msUntilNext(1000), 110) << "no wake of its own before its slack runs out";
    timers.schedule(50, [&] { fired.append(50); });
    EXPECT_EQ(told, 2) << "the plain timer needs the earlier wake";
    EXPECT_EQ(timers.msUntilNext(1000), 50);
    clock.advance(10);
    EXPECT_EQ(timers.poll(), 1) << "due: it fires at any poll from then on";
    timers.schedule(
        20, [&] { fired.append(20); }, 100);
    // Scheduled at time 10, this timer is due at 30 with its latest wake-up at 130, which is later
    // than the plain timer's 50, so the earliest wake-up does not move.
    EXPECT_EQ(told, 2) << "wakes after the plain timer: nobody needs telling";
    clock.advance(40);
    EXPECT_EQ(timers.poll(), 2) << "rides on the plain timer's wake";
    EXPECT_EQ(fired, (QList<int>{10, 20, 50}));

    // At time 50, this timer is due at 55 with its latest wake-up at 60, 10 ms from now.
    const auto cancelled = timers.schedule(
        5, [&] { fired.append(5); }, 5);
    EXPECT_EQ(timers.msUntilNext(1000), 10);
    EXPECT_TRUE(timers.cancel(cancelled));
    EXPECT_EQ(timers.msUntilNext(1000), 1000) << "cancelled with its wake";
    EXPECT_EQ(timers.size(), 0);
}
