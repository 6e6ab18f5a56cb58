// Starting SDL's video on a display someone can see.
#pragma once

#include <string>

namespace platform {

// Starts SDL's video subsystem. Without a display SDL would quietly fall
// back to a driver that shows nothing, leaving a window nobody can see or
// end by key; those drivers are used only when SDL_VIDEODRIVER names them.
// Returns the reason it failed, or an empty string.
std::string startVideo();

}  // namespace platform
