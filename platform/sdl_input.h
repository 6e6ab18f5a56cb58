// The keyboard and mouse as the window's events leave them, and the reading
// of those events: each input query first handles what is pending.
#pragma once

#include <SDL2/SDL_events.h>

#include <array>
#include <cstdint>

namespace platform {

class SdlInput {
public:
    // Handles every event waiting in SDL's queue: input here, anything else
    // given to other (a callable taking const SDL_Event&). readDisplay: read
    // the display's connection whatever the rate limit below says.
    template <class Other>
    void handlePending(Other&& other, bool readDisplay = false) {
        if (!started_) return;
        if (readDisplay || shouldReadDisplay()) SDL_PumpEvents();
        // Taken in batches without pumping again: SDL_PollEvent would pump once per event.
        SDL_Event events[32];
        int count = 0;
        bool found = false;
        while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            found = true;
            for (int i = 0; i < count; ++i) {
                if (!handle(events[i])) other(events[i]);
            }
        }
        foundEventsLastTime_ = found;
    }

    // Once SDL's event queue exists, through the video or a timer.
    void start() { started_ = true; }
    void setMouse(int x, int y);

    int takeKeyHits(int key);  // presses since the last take for this key
    bool keyDown(int key) const;
    bool mouseDown(int button) const;
    int mouseX() const { return mouseX_; }
    int mouseY() const { return mouseY_; }

private:
    // Reading the display's connection is the dear part of a query (about
    // 1.1 us under X, against 0.02 us for a look at SDL's queue), and the
    // point step asks for the mouse thousands of times a frame. So unless
    // the last look found events, which come in runs, the display is read
    // at most once a millisecond: input that reached it less than a
    // millisecond before a query cannot be told from input that arrives
    // just after. What is posted straight to SDL's queue, timer ticks among
    // it, is seen at once all the same.
    bool shouldReadDisplay();
    // False for an event that is no input.
    bool handle(const SDL_Event& event);
    void releaseHeld();

    static constexpr int KeyCodes = 256;  // virtual-key codes are bytes

    bool started_ = false;
    std::array<int, KeyCodes> keyHits_{};
    std::array<int, KeyCodes> keysHeld_{};  // count of held SDL keys mapped to each code (left and right Shift)
    std::array<bool, 4> buttonsHeld_{};     // by the platform's button number, 1 to 3
    int mouseX_ = 0;
    int mouseY_ = 0;
    std::uint32_t lastPumpMs_ = 0;      // the clock when the display was last read
    bool foundEventsLastTime_ = false;  // by the last handling of pending events
};

}  // namespace platform
