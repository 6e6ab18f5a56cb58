// Primitives on their way to SDL: consecutive ones in one paint wait, and
// go to SDL in one call for their rectangles (rectangles, ovals' spans,
// straight lines) and one for their points (slanted lines). Within one
// paint the order of the shapes cannot matter: each pixel goes through the
// same blend once for every shape that covers it, whichever comes first.
#pragma once

#include <SDL2/SDL_render.h>

#include <cstddef>
#include <vector>

#include "sdl_paint.h"

namespace platform {

class PrimitiveBatch {
public:
    // Each of these first draws what waits when the paint changes.
    void addRects(SDL_Renderer* renderer, const Paint& paint, const SDL_FRect* rects, int count) {
        prepare(renderer, paint);
        rects_.insert(rects_.end(), rects, rects + count);
    }

    // Where a slanted line's points go.
    std::vector<SDL_FPoint>& pointsFor(SDL_Renderer* renderer, const Paint& paint) {
        prepare(renderer, paint);
        return points_;
    }

    // Draws everything waiting.
    void flush(SDL_Renderer* renderer) {
        if (rects_.empty() && points_.empty()) return;
        // Opaque blending gives the pixels plain copying gives, and SDL's
        // software renderer copies several times faster than it blends.
        SDL_SetRenderDrawBlendMode(renderer, paint_.opaque() ? SDL_BLENDMODE_NONE : paint_.mode);
        SDL_SetRenderDrawColor(renderer, paint_.r, paint_.g, paint_.b, paint_.alpha);
        if (!rects_.empty()) SDL_RenderFillRectsF(renderer, rects_.data(), static_cast<int>(rects_.size()));
        if (!points_.empty()) SDL_RenderDrawPointsF(renderer, points_.data(), static_cast<int>(points_.size()));
        rects_.clear();
        points_.clear();
    }

private:
    // Enough to make the calls few, little enough to keep SDL's copy of a
    // batch small: 64 Ki shapes, half a MiB of points.
    static constexpr std::size_t MaxShapes = 1 << 16;

    void prepare(SDL_Renderer* renderer, const Paint& paint) {
        if (paint != paint_ || rects_.size() + points_.size() >= MaxShapes) flush(renderer);
        paint_ = paint;
    }

    Paint paint_;
    std::vector<SDL_FRect> rects_;
    std::vector<SDL_FPoint> points_;
};

}  // namespace platform
