#include "platform/tick_schedule.h"

#include <gtest/gtest.h>

#include <chrono>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(TickScheduleTest, PeriodIsAThousandOverTheRateTruncatedToWholeMilliseconds) {
    struct Case {
        int rate;
        std::chrono::milliseconds period;
    };
    // 60 and 7 a second round up but truncate down; past 1000 a second
    // truncation would give 0 ms, a timer that never stops ticking.
    const Case cases[] = {{5, 200ms}, {30, 33ms}, {60, 16ms}, {7, 142ms}, {1000, 1ms}, {3000, 1ms}};
    for (const Case& c : cases) {
        EXPECT_EQ(TickSchedule(c.rate).period(), c.period) << c.rate << " a second";
    }
}

TEST(TickScheduleTest, TicksFallDueOnASteadyScheduleFromTheCreation) {
    // Taken a little late every time, as a sleeping thread wakes: the
    // lateness never moves the next due time.
    TickSchedule schedule(30);
    int ticks = 0;
    for (int tick = 1; tick <= 303; ++tick) {
        ASSERT_EQ(schedule.nextDue(), 33ms * tick);
        const int taken = schedule.take(schedule.nextDue() + 900us);
        ASSERT_EQ(taken, 1) << "tick " << tick;
        ticks += taken;
    }
    EXPECT_EQ(schedule.take(10s), 0) << "303 ticks fall due in 10 s at 30 a second";
    EXPECT_EQ(ticks, 303);
}

TEST(TickScheduleTest, NothingIsDueBeforeItsTime) {
    TickSchedule schedule(30);
    EXPECT_EQ(schedule.take(0ms), 0);
    EXPECT_EQ(schedule.take(32999us), 0);
    EXPECT_EQ(schedule.take(33ms), 1);
    EXPECT_EQ(schedule.take(65999us), 0);
    EXPECT_EQ(schedule.nextDue(), 66ms);
}

TEST(TickScheduleTest, TicksThatFellDueWhileNoneCouldBePostedAreAllTakenAtOnce) {
    TickSchedule schedule(30);
    EXPECT_EQ(schedule.take(34ms), 1);
    // Held up for a quarter of a second: the seven ticks due at 66 to 264 ms.
    EXPECT_EQ(schedule.take(280ms), 7);
    EXPECT_EQ(schedule.nextDue(), 297ms) << "and the schedule goes on where it was";
    EXPECT_EQ(schedule.take(297ms), 1);
}

}  // namespace
}  // namespace platform
