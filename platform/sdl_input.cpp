/*
 * Turns SDL's keyboard, mouse and focus events into press counts, held counts and button states
 * that the queries read back. handle updates the arrays per event, releaseHeld clears held state
 * on focus loss, and shouldReadDisplay decides whether the costly pump runs. Queries and takes
 * only read the arrays or reset one count.
 */
#include "sdl_input.h"

#include <algorithm>
#include <utility>

#include "clock.h"
#include "sdl_keys.h"

namespace platform {

namespace {

// The platform's mouse button number of an SDL button, 0 for others.
int buttonNumber(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

}  // namespace

bool SdlInput::shouldReadDisplay() {
    const std::uint32_t now = monotonicMillis();
    // The pump is skipped only when the last handling found nothing and the millisecond clock has
    // not moved since the last read.
    if (!foundEventsLastTime_ && now == lastPumpMs_) return false;
    lastPumpMs_ = now;
    return true;
}

void SdlInput::setMouse(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
}

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int key = virtualKey(event.key.keysym.sym);
            // Unmapped keys and auto-repeats count as handled input, so a repeat never adds a hit.
            if (key == 0 || event.key.repeat != 0) return true;
            int& held = keysHeld_[static_cast<std::size_t>(key)];
            if (event.type == SDL_KEYDOWN) {
                ++keyHits_[static_cast<std::size_t>(key)];
                ++held;
            } else {
                // Both Shifts map to 16, so left down, right down, left up leaves 1 held. The
                // clamp at 0 absorbs a release whose press was cleared by focus loss.
                held = std::max(0, held - 1);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            setMouse(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            setMouse(event.button.x, event.button.y);
            // Buttons other than the three map to slot 0, which mouseDown never reads.
            buttonsHeld_[static_cast<std::size_t>(buttonNumber(event.button.button))] =
                event.type == SDL_MOUSEBUTTONDOWN;
            return true;
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus never
            // reach this one.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHeld();
            return true;
        default:
            return false;
    }
}

void SdlInput::releaseHeld() {
    keysHeld_.fill(0);
    buttonsHeld_.fill(false);
}

int SdlInput::takeKeyHits(int key) {
    if (key < 0 || key >= KeyCodes) return 0;
    return std::exchange(keyHits_[static_cast<std::size_t>(key)], 0);
}

bool SdlInput::keyDown(int key) const { return key >= 0 && key < KeyCodes && keysHeld_[static_cast<std::size_t>(key)] > 0; }

bool SdlInput::mouseDown(int button) const {
    return button >= 1 && button <= 3 && buttonsHeld_[static_cast<std::size_t>(button)];
}

}  // namespace platform
