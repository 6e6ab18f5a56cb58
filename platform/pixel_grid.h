// The one pixel grid everything is drawn on, whatever the renderer: pixel
// (i, j) is the square from (i, j) to (i + 1, j + 1), so a point (x, y) lies
// in pixel (floor x, floor y), and a shape with an area covers the pixels
// whose centres lie inside it. Renderers disagree on fractional places (the
// software one cuts them off, a GPU takes pixel centres), so shapes reach
// them as whole pixels.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// Pixels first to end - 1 of a row or column of size pixels.
struct PixelRun {
    int first = 0;
    int end = 0;
    bool empty() const { return end <= first; }
};

// The pixels of a run of size whose centres lie in [from, to).
inline PixelRun centresWithin(double from, double to, int size) {
    if (!(from < to)) return {};  // also when either is no number
    const auto clampedCeil = [size](double at) {
        return static_cast<int>(std::clamp(std::ceil(at - 0.5), 0.0, static_cast<double>(size)));
    };
    return {clampedCeil(from), clampedCeil(to)};
}

// A rectangle of whole pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The pixels of a picture of width by height whose centres lie in the box
// x, y, w, h; a negative size extends the box to the left or up.
inline PixelRect centresWithin(double x, double y, double w, double h, int width, int height) {
    const PixelRun columns = centresWithin(std::fmin(x, x + w), std::fmax(x, x + w), width);
    const PixelRun rows = centresWithin(std::fmin(y, y + h), std::fmax(y, y + h), height);
    if (columns.empty() || rows.empty()) return {};
    return {columns.first, rows.first, columns.end - columns.first, rows.end - rows.first};
}

}  // namespace platform
