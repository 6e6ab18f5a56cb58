/*
 * Runs one thread per timer that sleeps until each due time of its tick schedule, measured from
 * the timer's creation, and pushes one SDL user event per due tick carrying the timer's id. The
 * program's thread passes each event it handles to count, which adds to that timer's tick total.
 * fresh and take compare that total with the total at the last take. create starts SDL's event
 * subsystem and registers the one event type all timers share before the first thread starts.
 */
#include "sdl_timer.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "tick_schedule.h"

namespace platform {

using SteadyClock = std::chrono::steady_clock;

class SdlTimers::TickThread {
public:
    TickThread(std::uint32_t eventType, int timerId, int ticksPerSecond)
        : schedule_(ticksPerSecond),
          created_(SteadyClock::now()),
          thread_([this, eventType, timerId](std::stop_token stop) { run(stop, eventType, timerId); }) {}

private:
    void run(const std::stop_token& stop, std::uint32_t eventType, int timerId) {
        std::mutex mutex;
        std::condition_variable_any sleeper;
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            // Wakes early only to stop.
            sleeper.wait_until(lock, stop, created_ + schedule_.nextDue(), [] { return false; });
            if (stop.stop_requested()) return;
            // Pushes as many events as the schedule reports due, so a late wake still posts each
            // tick it missed.
            for (int due = schedule_.take(SteadyClock::now() - created_); due > 0; --due) {
                SDL_Event event{};
                event.type = eventType;
                event.user.code = timerId;
                SDL_PushEvent(&event);
            }
        }
    }

    TickSchedule schedule_;
    SteadyClock::time_point created_;
    std::jthread thread_;  // last: starts once the rest is set, and is joined before it goes
};

SdlTimers::SdlTimers() = default;

SdlTimers::~SdlTimers() {
    // Destroying each TickThread makes its jthread request a stop and join, so no thread pushes
    // events after the subsystem quits.
    timers_.clear();
    if (eventsStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Result<Timer> SdlTimers::create(int ticksPerSecond) {
    if (ticksPerSecond <= 0) return {{}, "a timer needs a positive rate, not " + std::to_string(ticksPerSecond)};
    if (!eventsStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return {{}, SDL_GetError()};
        eventsStarted_ = true;
    }
    if (tickEventType_ == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1)) return {{}, "SDL has no event type left for timer ticks"};
        tickEventType_ = type;
    }
    // Ids start at 1 and follow creation order, matching counts_[id - 1].
    const int id = static_cast<int>(timers_.size()) + 1;
    counts_.emplace_back();
    timers_.push_back(std::make_unique<TickThread>(tickEventType_, id, ticksPerSecond));
    return {Timer{id}, {}};
}

void SdlTimers::count(const SDL_Event& event) {
    if (tickEventType_ == 0 || event.type != tickEventType_) return;
    if (has(Timer{event.user.code})) ++counts_[static_cast<std::size_t>(event.user.code - 1)].ticks;
}

int SdlTimers::fresh(Timer timer) const {
    const Counts& counts = counts_[static_cast<std::size_t>(timer.id - 1)];
    return counts.ticks - counts.ticksAtLastTake;
}

int SdlTimers::take(Timer timer) {
    Counts& counts = counts_[static_cast<std::size_t>(timer.id - 1)];
    // Example: with 7 ticks and 4 at the last take, this returns 3 and records 7, so fresh is then
    // 0.
    return counts.ticks - std::exchange(counts.ticksAtLastTake, counts.ticks);
}

}  // namespace platform
