// Primitives on their way to SDL: consecutive rectangles (ovals' spans and
// straight lines among them), or consecutive points (slanted lines), in one
// paint go to SDL in one call. Every renderer draws a call's shapes in
// order, so shapes that overlap blend just as they would one call each.
#pragma once

#include <SDL2/SDL_render.h>

#include <vector>

#include "sdl_paint.h"

namespace platform {

class PrimitiveBatch {
public:
    // Waits for more in the same paint; draws what is waiting first when
    // the paint or the kind of shape changes.
    void addRects(SDL_Renderer* renderer, const Paint& paint, const std::vector<SDL_FRect>& rects) {
        if (rects.empty()) return;
        prepare(renderer, paint, points_);
        rects_.insert(rects_.end(), rects.begin(), rects.end());
    }

    void addRect(SDL_Renderer* renderer, const Paint& paint, const SDL_FRect& rect) {
        prepare(renderer, paint, points_);
        rects_.push_back(rect);
    }

    // Where a slanted line's points go, once prepare() has made way for them.
    std::vector<SDL_FPoint>& pointsFor(SDL_Renderer* renderer, const Paint& paint) {
        prepare(renderer, paint, rects_);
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

    // Flushes unless what waits is in this paint and none of it of the
    // other kind, nor too much of it.
    template <class Other>
    void prepare(SDL_Renderer* renderer, const Paint& paint, const std::vector<Other>& otherKind) {
        if (paint != paint_ || !otherKind.empty() || rects_.size() + points_.size() >= MaxShapes) {
            flush(renderer);
        }
        paint_ = paint;
    }

    Paint paint_;
    std::vector<SDL_FRect> rects_;
    std::vector<SDL_FPoint> points_;
};

}  // namespace platform
