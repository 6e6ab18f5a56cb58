// How the platform's colour, alpha and blend mode reach SDL, for
// primitives as their draw colour, for text and pictures as their
// texture's colour and alpha modulation.
#pragma once

#include <SDL2/SDL_blendmode.h>
#include <SDL2/SDL_stdinc.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform.h"

namespace platform {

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

// The paint of a drawing state; nothing when drawing would change no pixel.
inline std::optional<Paint> paintFor(int blend, float alpha, int r, int g, int b) {
    const auto weight = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    const auto colour = [](int c) { return static_cast<Uint8>(std::clamp(c, 0, 255)); };
    Paint paint{SDL_BLENDMODE_BLEND, colour(r), colour(g), colour(b), weight};
    switch (blend) {
        case Masked:
            if (!(alpha >= 0.5f)) return std::nullopt;
            paint.alpha = 255;
            return paint;
        case Alpha: break;
        case Additive: paint.mode = SDL_BLENDMODE_ADD; break;
        case Multiply: {
            // SDL multiplies as dst * (src + 1 - a); a source colour
            // weighed by its alpha makes that dst * (1 - a + a * src), so
            // white changes nothing and the result is continuous in alpha.
            paint.mode = SDL_BLENDMODE_MUL;
            const auto weighed = [weight](Uint8 c) { return static_cast<Uint8>((c * weight + 127) / 255); };
            paint.r = weighed(paint.r);
            paint.g = weighed(paint.g);
            paint.b = weighed(paint.b);
            break;
        }
        default:  // Solid, and codes it does not know
            paint.mode = SDL_BLENDMODE_NONE;
            paint.alpha = 255;
            return paint;
    }
    if (weight == 0) return std::nullopt;
    return paint;
}

}  // namespace platform
