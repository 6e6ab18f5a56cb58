/*
 * Turns the time since creation into whole ticks, remembering how many were already handed out so
 * that each is counted only once.
 */
#include "tick_schedule.h"

#include <algorithm>

namespace platform {

// A rate of zero or below counts as one a second, so the period is 1000 ms; at 60 a second, 1000 /
// 60 truncates to 16 ms.
TickSchedule::TickSchedule(int ticksPerSecond)
    : period_(std::max(1, 1000 / std::max(1, ticksPerSecond))) {}

int TickSchedule::take(std::chrono::nanoseconds elapsed) {
    // Dividing one duration by another gives a whole count: 50 ms elapsed at a 16 ms period makes
    // 3 due.
    const std::int64_t due = elapsed / period_;
    // An elapsed time that lies no later than the last take returns 0 and leaves taken_ as it was.
    if (due <= taken_) return 0;
    const std::int64_t fresh = due - taken_;
    taken_ = due;
    return static_cast<int>(fresh);
}

}  // namespace platform
