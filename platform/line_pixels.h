// Lines on the pixel grid (pixel_grid.h), worked out here so that every
// renderer draws the same pixels and many lines can reach SDL in one call:
// a line lights the pixels of both its ends, (floor x, floor y), and
// between them one pixel in each column it crosses (each row, when it is
// steeper than a diagonal), the one nearest the line through the ends'
// pixels, so it is continuous.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "pixel_grid.h"

namespace platform {

// The pixels of a line's ends.
struct LineEndPixels {
    std::int64_t fromX = 0;
    std::int64_t fromY = 0;
    std::int64_t toX = 0;
    std::int64_t toY = 0;
};

// The ends' pixels of a line; far ends are first brought in along the line
// to where whole-pixel arithmetic cannot overflow. Nothing when no part of
// the line is left there, or an end is not a finite number.
inline std::optional<LineEndPixels> lineEndPixels(double x1, double y1, double x2, double y2) {
    for (const double end : {x1, y1, x2, y2}) {
        if (!std::isfinite(end)) return std::nullopt;
    }
    // Far beyond any window, yet small enough that twice the product of two
    // lengths stays inside 64 bits.
    constexpr double Reach = 1 << 24;
    const auto outside = [](double x, double y) {
        return (x < -Reach ? 1 : x > Reach ? 2 : 0) | (y < -Reach ? 4 : y > Reach ? 8 : 0);
    };
    // Each end outside is moved along the line to the edge it lies beyond,
    // from the nearer edge's own value so that a straight line stays exact.
    int outside1 = outside(x1, y1);
    int outside2 = outside(x2, y2);
    while ((outside1 | outside2) != 0) {
        if ((outside1 & outside2) != 0) return std::nullopt;
        const int side = outside1 != 0 ? outside1 : outside2;
        double x = 0.0;
        double y = 0.0;
        if ((side & 12) != 0) {
            y = (side & 4) != 0 ? -Reach : Reach;
            x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        } else {
            x = (side & 1) != 0 ? -Reach : Reach;
            y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        }
        if (side == outside1) {
            x1 = x;
            y1 = y;
            outside1 = outside(x1, y1);
        } else {
            x2 = x;
            y2 = y;
            outside2 = outside(x2, y2);
        }
    }
    const auto pixel = [](double at) { return static_cast<std::int64_t>(std::floor(at)); };
    return LineEndPixels{pixel(x1), pixel(y1), pixel(x2), pixel(y2)};
}

// The pixels of a line whose ends share a column or a row, within a picture
// of width by height, as one rectangle (empty when none is inside); nothing
// for a slanted line.
inline std::optional<PixelRect> straightLine(const LineEndPixels& ends, int width, int height) {
    if (ends.fromX != ends.toX && ends.fromY != ends.toY) return std::nullopt;
    const auto run = [](std::int64_t a, std::int64_t b, int size) {
        const std::int64_t first = std::clamp<std::int64_t>(std::min(a, b), 0, size);
        const std::int64_t end = std::clamp<std::int64_t>(std::max(a, b) + 1, 0, size);
        return PixelRun{static_cast<int>(first), static_cast<int>(end)};
    };
    const PixelRun columns = run(ends.fromX, ends.toX, width);
    const PixelRun rows = run(ends.fromY, ends.toY, height);
    if (columns.empty() || rows.empty()) return PixelRect{};
    return PixelRect{columns.first, rows.first, columns.end - columns.first, rows.end - rows.first};
}

// Calls plot(x, y) for each pixel of a slanted line that lies inside a
// picture of width by height, each once.
template <class Plot>
void slantedLinePixels(const LineEndPixels& ends, int width, int height, Plot&& plot) {
    const std::int64_t deltaX = ends.toX - ends.fromX;
    const std::int64_t deltaY = ends.toY - ends.fromY;
    const bool alongX = std::abs(deltaX) >= std::abs(deltaY);
    // One step a pixel along the longer axis; across it, the step's share
    // of the shorter one, rounded half up.
    const std::int64_t along = alongX ? std::abs(deltaX) : std::abs(deltaY);
    const std::int64_t across = alongX ? std::abs(deltaY) : std::abs(deltaX);
    const std::int64_t start = alongX ? ends.fromX : ends.fromY;
    const std::int64_t side = alongX ? ends.fromY : ends.fromX;
    const int alongSign = (alongX ? deltaX : deltaY) < 0 ? -1 : 1;
    const int acrossSign = (alongX ? deltaY : deltaX) < 0 ? -1 : 1;
    const std::int64_t alongSize = alongX ? width : height;
    const std::int64_t acrossSize = alongX ? height : width;

    // Only the steps whose pixel lies inside along the longer axis.
    std::int64_t first = 0;
    std::int64_t last = along;
    if (alongSign > 0) {
        first = std::max<std::int64_t>(first, -start);
        last = std::min<std::int64_t>(last, alongSize - 1 - start);
    } else {
        first = std::max<std::int64_t>(first, start - (alongSize - 1));
        last = std::min<std::int64_t>(last, start);
    }
    // The shorter axis's offset at a step is (2 * step * across + along) /
    // (2 * along), whole part and remainder carried from step to step.
    const std::int64_t divisor = 2 * along;
    const std::int64_t numerator = 2 * first * across + along;
    std::int64_t offset = numerator / divisor;
    std::int64_t remainder = numerator % divisor;
    for (std::int64_t step = first; step <= last; ++step) {
        const auto a = static_cast<int>(start + alongSign * step);
        const std::int64_t b = side + acrossSign * offset;
        if (b >= 0 && b < acrossSize) {
            if (alongX) {
                plot(a, static_cast<int>(b));
            } else {
                plot(static_cast<int>(b), a);
            }
        }
        remainder += 2 * across;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++offset;
        }
    }
}

}  // namespace platform
