// Primitives on their way to SDL: consecutive ones in one paint wait, and
// go to SDL in one call for their rectangles (rectangles, ovals' spans,
// straight lines) and one for their points (slanted lines). Within one
// paint the order of the shapes cannot matter: each pixel goes through the
// same blend once for every shape that covers it, whichever comes first.
// In an opaque paint, how often does not matter either: the first time
// leaves the pixel in the paint's colour, which the others keep. So there
// the pixels of slanted lines wait each once, however many lines cross
// them (a program that draws its lines again after every small move
// crosses most pixels many times).
#pragma once

#include <SDL2/SDL_render.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "line_pixels.h"
#include "sdl_paint.h"

namespace platform {

class PrimitiveBatch {
public:
    // Each of these first draws what waits when the paint changes.
    void addRects(SDL_Renderer* renderer, const Paint& paint, const SDL_FRect* rects, int count) {
        prepare(renderer, paint);
        rects_.insert(rects_.end(), rects, rects + count);
    }

    // The pixels of a slanted line within a picture of width by height.
    void addSlantedLine(SDL_Renderer* renderer, const Paint& paint, const LineEndPixels& ends, int width,
                        int height) {
        prepare(renderer, paint);
        if (!paint.opaque()) {
            slantedLinePixels(ends, width, height, [this](int x, int y) {
                points_.push_back({static_cast<float>(x), static_cast<float>(y)});
            });
            return;
        }
        if (width != coveredWidth_ || height != coveredHeight_) {
            flush(renderer);
            coveredWidth_ = width;
            coveredHeight_ = height;
            covered_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        }
        slantedLinePixels(ends, width, height, [this](int x, int y) {
            std::uint8_t& covered = covered_[static_cast<std::size_t>(y) * static_cast<std::size_t>(coveredWidth_) +
                                             static_cast<std::size_t>(x)];
            if (covered != 0) return;
            covered = 1;
            points_.push_back({static_cast<float>(x), static_cast<float>(y)});
        });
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
        if (paint_.opaque()) {
            for (const SDL_FPoint& point : points_) {
                covered_[static_cast<std::size_t>(point.y) * static_cast<std::size_t>(coveredWidth_) +
                         static_cast<std::size_t>(point.x)] = 0;
            }
        }
        rects_.clear();
        points_.clear();
    }

private:
    // Enough to make the calls few, little enough to keep SDL's copy of a
    // batch small: 64 Ki shapes, half a MiB of points. Points that wait
    // each once are bounded by the picture's pixels instead, and cutting
    // them short would only send pixels again.
    static constexpr std::size_t MaxShapes = 1 << 16;

    void prepare(SDL_Renderer* renderer, const Paint& paint) {
        const std::size_t shapes = rects_.size() + (paint_.opaque() ? 0 : points_.size());
        if (paint != paint_ || shapes >= MaxShapes) flush(renderer);
        paint_ = paint;
    }

    Paint paint_;
    std::vector<SDL_FRect> rects_;
    std::vector<SDL_FPoint> points_;
    // In an opaque paint, 1 for each pixel waiting in points_, rows top to bottom.
    std::vector<std::uint8_t> covered_;
    int coveredWidth_ = 0;
    int coveredHeight_ = 0;
};

}  // namespace platform
