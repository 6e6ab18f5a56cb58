// Lines as SDL 2 draws them point by point (the renderer's line method 1),
// worked out here so that many lines can reach SDL in one call and still
// cover exactly the pixels each would have covered alone. SDL fills a line
// whose ends share an x or a y as one rectangle, from the ends as given,
// and draws any other line as the Bresenham points between its ends rounded
// to whole pixels, both ends included.
#pragma once

#include <SDL2/SDL_rect.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {

// The rectangle SDL fills for a line along a column or a row (its ends
// share an x, or else a y); nothing for a slanted line. The comparisons
// are SDL's own, so even ends that are not numbers give its rectangle.
inline std::optional<SDL_FRect> straightLine(float x1, float y1, float x2, float y2) {
    if (x1 == x2) {
        const float top = y1 < y2 ? y1 : y2;
        const float bottom = y1 > y2 ? y1 : y2;
        return SDL_FRect{x1, top, 1.0f, bottom - top + 1.0f};
    }
    if (y1 == y2) {
        const float left = x1 < x2 ? x1 : x2;
        const float right = x1 > x2 ? x1 : x2;
        return SDL_FRect{left, y1, right - left + 1.0f, 1.0f};
    }
    return std::nullopt;
}

// Appends the points SDL draws for a slanted line, keeping only those
// inside a picture of width by height pixels, since every renderer drops
// the others. False, appending nothing, when an end lies too far out (or is
// no number) to be rounded to an int safely: such a line is left to SDL.
inline bool appendSlantedLine(float x1, float y1, float x2, float y2, int width, int height,
                              std::vector<SDL_FPoint>& points) {
    // Within it, twice the longest run stays inside an int.
    constexpr float Reach = 1 << 28;
    for (const float end : {x1, y1, x2, y2}) {
        if (!(std::abs(end) < Reach)) return false;
    }
    const int fromX = static_cast<int>(std::round(x1));
    const int fromY = static_cast<int>(std::round(y1));
    const int toX = static_cast<int>(std::round(x2));
    const int toY = static_cast<int>(std::round(y2));

    // Each step moves one pixel along the longer axis; the error term d
    // decides when it also moves one across.
    const int deltaX = std::abs(toX - fromX);
    const int deltaY = std::abs(toY - fromY);
    const bool alongX = deltaX >= deltaY;
    const int along = alongX ? deltaX : deltaY;
    const int across = alongX ? deltaY : deltaX;
    const int signX = fromX > toX ? -1 : 1;
    const int signY = fromY > toY ? -1 : 1;
    // Steps that stay in the row (or column), and steps that also cross.
    const int straightX = alongX ? signX : 0;
    const int straightY = alongX ? 0 : signY;
    int d = 2 * across - along;

    int x = fromX;
    int y = fromY;
    for (int i = 0; i <= along; ++i) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            points.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
        if (d < 0) {
            d += 2 * across;
            x += straightX;
            y += straightY;
        } else {
            d += 2 * (across - along);
            x += signX;
            y += signY;
        }
    }
    return true;
}

}  // namespace platform
