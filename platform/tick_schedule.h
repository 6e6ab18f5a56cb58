// When a periodic timer's ticks fall due: every 1000 / rate ms, truncated to
// whole milliseconds, counted from the timer's creation. Each due time is
// fixed from the start, so a tick posted late leaves the later ones where
// they were, and ticks that fell due while none could be posted are all
// handed out at once, none skipped.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

class TickSchedule {
public:
    // A rate above 1000 a second gets the shortest period there is, 1 ms.
    explicit TickSchedule(int ticksPerSecond);

    std::chrono::milliseconds period() const { return period_; }
    // Since the timer's creation, when the first tick not yet taken falls due.
    std::chrono::milliseconds nextDue() const { return period_ * (taken_ + 1); }
    // Takes every tick due by `elapsed` since the creation that was not
    // taken yet, and returns how many that is.
    int take(std::chrono::nanoseconds elapsed);

private:
    std::chrono::milliseconds period_;
    std::int64_t taken_ = 0;
};

}  // namespace platform
