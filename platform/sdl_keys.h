// The keys the platform reports, by their Windows virtual-key codes, from
// SDL's key symbols: letters by the letter the layout puts on the key, as
// Windows does.
#pragma once

#include <SDL2/SDL_keycode.h>

namespace platform {

// The virtual-key code of an SDL key, or 0 for a key the platform does not
// report.
int virtualKey(SDL_Keycode key);

}  // namespace platform
