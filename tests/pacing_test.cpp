#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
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

// A second of frames shown on time: its first intervals, and a whole second
// in all.
TEST(PacingTest, EachRateSpreadsItsLeftoverOverTheSecond) {
    struct Case {
        std::uint32_t start;
        int refresh;
        std::vector<std::uint32_t> firstIntervals;
    };
    const Case cases[] = {
        {5000, 60, {16, 17, 17, 16, 17, 17}},
        {0, 30, {33, 33, 34, 33, 33, 34}},
        {0, 50, {20, 20, 20}},
        {0, 1000, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> intervals =
            intervalsWhenOnTime(c.start, c.refresh, c.refresh);
        const std::vector<std::uint32_t> first(intervals.begin(),
                                               intervals.begin() + c.firstIntervals.size());
        EXPECT_EQ(first, c.firstIntervals) << "at " << c.refresh << " a second";
        std::uint32_t total = 0;
        for (const std::uint32_t interval : intervals) total += interval;
        EXPECT_EQ(total, 1000u) << "at " << c.refresh << " a second";
    }
}

// One schedule asked, in turn, at the given times.
struct Ask {
    std::uint32_t now;
    std::uint32_t sleep;  // expected
};

struct ScheduleCase {
    std::string name;
    std::uint32_t start;
    int refresh;
    std::vector<Ask> asks;
};

std::ostream& operator<<(std::ostream& os, const ScheduleCase& c) { return os << c.name; }

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, SleepsUntilTheNextDueTime) {
    const ScheduleCase& c = GetParam();
    PacedSchedule schedule(c.start, c.refresh);
    for (const Ask& ask : c.asks) {
        EXPECT_EQ(schedule.next(ask.now), ask.sleep) << "asked at " << ask.now;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    testing::Values(
        ScheduleCase{"WorkDoneBeforeTheDueTimeShortensTheSleep", 1000, 60,
                     {{1010, 6}}},  // due at 1016
        ScheduleCase{"LateFrameIsShownAtOnceAndTheNextIsDueOneIntervalLater", 1000, 60,
                     {{1016, 0},     // due 1016, on time
                      {1080, 0},     // due 1033, late: the schedule restarts at 1080
                      {1085, 12},    // due 1080 + 17: the third interval of the cycle
                      {1097, 16}}},  // due 1113: the lost time is not made up
        ScheduleCase{"ExactlyOnTheDueTimeNeedsNoSleep", 200, 50,
                     {{220, 0},
                      {225, 15}}},  // due 240: the schedule kept its place
        // 16 ms before the wrap.
        ScheduleCase{"SurvivesTheClockWrappingAround", 0xFFFFFFF0u, 60,
                     {{0xFFFFFFF0u, 16},  // due at 0, past the wrap
                      {0xFFFFFFFAu, 23},  // due at 17, asked from before the wrap
                      {40, 0},            // due at 34: late, shown at once
                      {40, 16}}},         // and the schedule goes on from 40
        ScheduleCase{"NoRefreshMeansNoWaiting", 100, 0, {{100, 0}, {100, 0}}},
        ScheduleCase{"NegativeRefreshMeansNoWaiting", 100, -60, {{100, 0}, {100, 0}}}),
    [](const testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform
