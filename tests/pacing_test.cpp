#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Frames shown the moment the schedule allows: returns the gaps between
// their showings.
std::vector<std::uint32_t> intervalsWhenOnTime(std::uint32_t start, int refresh, int frames) {
    PacedSchedule schedule(start, refresh);
    std::vector<std::uint32_t> intervals;
    std::uint32_t now = start;
    for (int i = 0; i < frames; ++i) {
        const std::uint32_t wait = schedule.next(now);
        intervals.push_back(wait);
        now += wait;
    }
    return intervals;
}

TEST(PacingTest, SixtyHertzRuns16_17_17AndSixtyFramesASecond) {
    const std::vector<std::uint32_t> intervals = intervalsWhenOnTime(5000, 60, 60);
    const std::vector<std::uint32_t> firstSix{16, 17, 17, 16, 17, 17};
    EXPECT_EQ(std::vector<std::uint32_t>(intervals.begin(), intervals.begin() + 6), firstSix);
    std::uint32_t total = 0;
    for (const std::uint32_t interval : intervals) total += interval;
    EXPECT_EQ(total, 1000u);
}

TEST(PacingTest, OtherRatesSpreadTheirLeftoverOverTheSecond) {
    struct Case {
        int refresh;
        std::vector<std::uint32_t> firstIntervals;
    };
    const Case cases[] = {
        {30, {33, 33, 34, 33, 33, 34}},
        {50, {20, 20, 20}},
        {1000, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> intervals = intervalsWhenOnTime(0, c.refresh, c.refresh);
        EXPECT_EQ(std::vector<std::uint32_t>(intervals.begin(), intervals.begin() + c.firstIntervals.size()),
                  c.firstIntervals)
            << "at " << c.refresh << " a second";
        std::uint32_t total = 0;
        for (const std::uint32_t interval : intervals) total += interval;
        EXPECT_EQ(total, 1000u) << "at " << c.refresh << " a second";
    }
}

TEST(PacingTest, WorkDoneBeforeTheDueTimeShortensTheSleep) {
    PacedSchedule schedule(1000, 60);
    EXPECT_EQ(schedule.next(1010), 6u);  // due at 1016
}

TEST(PacingTest, LateFrameIsShownAtOnceAndTheNextIsDueOneIntervalLater) {
    PacedSchedule schedule(1000, 60);
    EXPECT_EQ(schedule.next(1016), 0u);   // due 1016, on time
    EXPECT_EQ(schedule.next(1080), 0u);   // due 1033, late: the schedule restarts at 1080
    EXPECT_EQ(schedule.next(1085), 12u);  // due 1080 + 17: the third interval of the cycle
    EXPECT_EQ(schedule.next(1097), 16u);  // due 1113: the lost time is not made up
}

TEST(PacingTest, ExactlyOnTheDueTimeNeedsNoSleep) {
    PacedSchedule schedule(200, 50);
    EXPECT_EQ(schedule.next(220), 0u);
    EXPECT_EQ(schedule.next(225), 15u);  // due 240: the schedule kept its place
}

TEST(PacingTest, SurvivesTheClockWrappingAround) {
    const std::uint32_t start = 0xFFFFFFF0u;  // 16 ms before the wrap
    PacedSchedule schedule(start, 60);
    EXPECT_EQ(schedule.next(start), 16u);        // due at 0, past the wrap
    EXPECT_EQ(schedule.next(0xFFFFFFFAu), 23u);  // due at 17, asked from before the wrap
    EXPECT_EQ(schedule.next(40), 0u);            // due at 34: late, shown at once
    EXPECT_EQ(schedule.next(40), 16u);           // and the schedule goes on from 40
}

TEST(PacingTest, NoRefreshMeansNoWaiting) {
    for (const int refresh : {0, -60}) {
        PacedSchedule schedule(100, refresh);
        EXPECT_EQ(schedule.next(100), 0u) << "refresh " << refresh;
        EXPECT_EQ(schedule.next(100), 0u) << "refresh " << refresh;
    }
}

}  // namespace
}  // namespace platform
