// The window the whole frame is drawn into: SDL's offscreen video driver,
// unless SDL_VIDEODRIVER already names another, opened once per process with
// the box picture loaded.
#pragma once

#include <string>

#include "platform/sdl_platform.h"

namespace bench {

struct Screen {
    platform::SdlPlatform sdl{"bench"};
    platform::Image picture;
    std::string description;  // the video driver and the renderer SDL picked
};

// Ends the process, saying why, when no window can be opened.
Screen& TheScreen();

}  // namespace bench
