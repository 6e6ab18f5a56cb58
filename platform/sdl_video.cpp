#include "sdl_video.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

bool showsNothing(const char* driver) {
    return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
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
        if (showsNothing(driver)) continue;
        if (!displays.empty()) displays += ',';
        displays += driver;
    }
    if (displays.empty()) return "no display: this SDL has no driver for one";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, displays.c_str());
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string reason = started ? std::string() : std::string("no display (is DISPLAY set?): ") + SDL_GetError();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return reason;
}

}  // namespace platform
