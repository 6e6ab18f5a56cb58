// How the platform's blend modes and alpha reach SDL, and what follows for
// the pixels a primitive covers.
#pragma once

#include <SDL2/SDL_blendmode.h>
#include <SDL2/SDL_stdinc.h>

#include <algorithm>
#include <cmath>

#include "platform.h"

namespace platform {

// A blend mode and alpha as SDL takes them.
struct Blending {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 alpha = 255;
    bool visible = true;  // false when drawing would change no pixel
};

inline Blending blendingFor(int blend, float alpha) {
    const auto weight = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    switch (blend) {
        case Masked: return {SDL_BLENDMODE_BLEND, 255, alpha >= 0.5f};
        case Alpha: return {SDL_BLENDMODE_BLEND, weight, weight > 0};
        case Additive: return {SDL_BLENDMODE_ADD, weight, weight > 0};
        case Multiply: return {SDL_BLENDMODE_MUL, weight, weight > 0};
        default: return {SDL_BLENDMODE_NONE, 255, true};  // Solid, and codes it does not know
    }
}

// All SDL needs to draw a rectangle, line or point: colour and blending.
struct Paint {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    Uint8 alpha = 255;
    bool operator==(const Paint&) const = default;

    // Every pixel it covers becomes its colour, whatever was there: drawn
    // over itself it changes nothing. Blending at 8-bit alpha 255 keeps
    // none of the old pixel (old * (255 - 255) / 255 is 0, exactly).
    bool opaque() const { return mode == SDL_BLENDMODE_NONE || (mode == SDL_BLENDMODE_BLEND && alpha == 255); }
};

}  // namespace platform
