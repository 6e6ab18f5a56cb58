#include "sdl_video.h"

#include <SDL2/SDL.h>

#include <sstream>
#include <vector>

namespace platform {

namespace {

bool is(const std::string& driver, const char* name) { return SDL_strcasecmp(driver.c_str(), name) == 0; }

bool showsNothing(const std::string& driver) {
    return is(driver, "offscreen") || is(driver, "dummy") || is(driver, "evdev");
}

std::string environment(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr ? value : "";
}

// libwayland prints an error of its own when it has nowhere to look for a
// compositor, and then there is none to find.
bool noWaylandToFind(const std::string& driver) {
    return is(driver, "wayland") && environment("WAYLAND_DISPLAY").empty() && environment("XDG_RUNTIME_DIR").empty();
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> drivers;
    std::stringstream in(list);
    for (std::string driver; std::getline(in, driver, ',');) {
        if (!driver.empty()) drivers.push_back(driver);
    }
    return drivers;
}

// Why none of these drivers found a display, in the words of the displays
// they look for; SDL's own words only for drivers this does not know.
std::string whyNoDisplay(const std::vector<std::string>& drivers, const std::string& sdlError) {
    std::vector<std::string> reasons;
    bool unknown = false;
    for (const std::string& driver : drivers) {
        if (is(driver, "x11")) {
            const std::string display = environment("DISPLAY");
            reasons.push_back(display.empty() ? "DISPLAY is not set, so there is no X display to connect to"
                                              : "cannot connect to the X display '" + display + "'");
        } else if (is(driver, "wayland")) {
            const std::string display = environment("WAYLAND_DISPLAY");
            reasons.push_back("cannot connect to the Wayland display '" + (display.empty() ? "wayland-0" : display) +
                              "'");
        } else {
            unknown = true;
        }
    }
    // The console's driver (KMSDRM) fails on any desktop; it is worth naming
    // only when nothing else was tried.
    if (reasons.empty() && unknown) return "no display: " + sdlError;
    if (reasons.empty()) return "no display: this SDL has no driver for one";
    std::string joined = reasons.front();
    for (std::size_t i = 1; i < reasons.size(); ++i) joined += "; " + reasons[i];
    return joined;
}

}  // namespace

std::string startVideo() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0') {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return whyNoDisplay(split(asked), SDL_GetError());
        return {};
    }

    // SDL tries the drivers of a comma-separated list in order.
    std::vector<std::string> drivers;
    std::string displays;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (showsNothing(driver) || noWaylandToFind(driver)) continue;
        drivers.push_back(driver);
        if (!displays.empty()) displays += ',';
        displays += driver;
    }
    if (drivers.empty()) return whyNoDisplay(drivers, "");
    // Overriding, since an empty SDL_VIDEODRIVER in the environment would
    // otherwise win and let SDL choose.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, displays.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string reason = started ? std::string() : whyNoDisplay(drivers, SDL_GetError());
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return reason;
}

}  // namespace platform
