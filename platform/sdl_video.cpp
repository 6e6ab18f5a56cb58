#include "sdl_video.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

bool showsNothing(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

// libwayland prints an error of its own when it has nowhere to look for a
// compositor, and then there is none to find.
bool noWaylandToFind(const char* driver) {
    return SDL_strcasecmp(driver, "wayland") == 0 && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
           SDL_getenv("XDG_RUNTIME_DIR") == nullptr;
}

}  // namespace

std::string startVideo() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0') {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        return {};
    }

    // SDL tries the drivers of a comma-separated list in order.
    std::string displays;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (showsNothing(driver) || noWaylandToFind(driver)) continue;
        if (!displays.empty()) displays += ',';
        displays += driver;
    }
    if (displays.empty()) return "no display: this SDL has no driver for one";
    // Overriding, since an empty SDL_VIDEODRIVER in the environment would
    // otherwise win and let SDL choose.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, displays.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string reason = started ? std::string() : std::string("no display (is DISPLAY set?): ") + SDL_GetError();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return reason;
}

}  // namespace platform
