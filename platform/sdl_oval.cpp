#include "sdl_oval.h"

#include <cmath>

namespace platform {

void ovalRows(float x, float y, float width, float height, std::vector<SDL_FRect>& rows) {
    rows.clear();
    const double radiusX = std::abs(static_cast<double>(width)) / 2.0;
    const double radiusY = std::abs(static_cast<double>(height)) / 2.0;
    if (radiusX == 0.0 || radiusY == 0.0) return;
    const double centreX = std::fmin(x, x + width) + radiusX;
    const double centreY = std::fmin(y, y + height) + radiusY;

    // Rows whose pixel centres lie within the box.
    const double firstRow = std::ceil(centreY - radiusY - 0.5);
    const double lastRow = std::floor(centreY + radiusY - 0.5);
    for (double row = firstRow; row <= lastRow; ++row) {
        const double along = (row + 0.5 - centreY) / radiusY;
        const double halfSpan = radiusX * std::sqrt(std::fmax(0.0, 1.0 - along * along));
        const double left = std::ceil(centreX - halfSpan - 0.5);
        const double right = std::floor(centreX + halfSpan - 0.5);
        if (right < left) continue;
        rows.push_back(
            {static_cast<float>(left), static_cast<float>(row), static_cast<float>(right - left + 1.0), 1.0f});
    }
}

}  // namespace platform
