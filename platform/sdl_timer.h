// Periodic timers whose ticks reach the program's thread as SDL events. A
// thread of each timer's own sleeps until each due time of its schedule
// (tick_schedule.h) and posts one event a tick; SDL's own timers would
// schedule each tick from when the last one was posted, and drift.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform.h"

union SDL_Event;

namespace platform {

class SdlTimers {
public:
    SdlTimers();
    // Stops and joins every timer's thread before letting SDL's event queue go.
    ~SdlTimers();
    SdlTimers(const SdlTimers&) = delete;
    SdlTimers& operator=(const SdlTimers&) = delete;

    Result<Timer> create(int ticksPerSecond);
    bool any() const { return !timers_.empty(); }
    bool has(Timer timer) const { return timer.id > 0 && timer.id <= static_cast<int>(timers_.size()); }

    // Counts the event when it is a tick of one of these timers.
    void count(const SDL_Event& event);
    // Ticks counted since the last take for this timer; the take resets them.
    int fresh(Timer timer) const;
    int take(Timer timer);

private:
    class TickThread;

    struct Counts {
        int ticks = 0;
        int ticksAtLastTake = 0;
    };

    bool eventsStarted_ = false;
    std::uint32_t tickEventType_ = 0;
    std::vector<Counts> counts_;  // Timer id n is counts_[n - 1]
    std::vector<std::unique_ptr<TickThread>> timers_;
};

}  // namespace platform
