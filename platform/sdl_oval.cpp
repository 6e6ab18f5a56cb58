/*
 * Scans the ellipse one pixel row at a time and works out each row's horizontal span at the row's
 * pixel centre. Each span is clipped to the picture, and every non-empty row becomes one rectangle
 * one pixel high.
 */
#include "sdl_oval.h"

#include <cmath>

namespace platform {

void ovalRows(float x, float y, float w, float h, int width, int height, std::vector<SDL_FRect>& rows) {
    rows.clear();
    const double radiusX = std::abs(static_cast<double>(w)) / 2.0;
    const double radiusY = std::abs(static_cast<double>(h)) / 2.0;
    if (!(radiusX > 0.0 && radiusY > 0.0)) return;  // also when a size is no number
    const double centreX = std::fmin(x, x + w) + radiusX;
    const double centreY = std::fmin(y, y + h) + radiusY;

    // Rows whose pixel centres lie within the box, and within the picture.
    const double firstRow = std::fmax(std::ceil(centreY - radiusY - 0.5), 0.0);
    const double lastRow = std::fmin(std::floor(centreY + radiusY - 0.5), height - 1.0);
    for (double row = firstRow; row <= lastRow; ++row) {
        const double along = (row + 0.5 - centreY) / radiusY;
        const double halfSpan = radiusX * std::sqrt(std::fmax(0.0, 1.0 - along * along));
        const double left = std::fmax(std::ceil(centreX - halfSpan - 0.5), 0.0);
        const double right = std::fmin(std::floor(centreX + halfSpan - 0.5), width - 1.0);
        // A row is empty when its span covers no pixel centre or lies wholly outside the picture.
        if (right < left) continue;
        rows.push_back(
            {static_cast<float>(left), static_cast<float>(row), static_cast<float>(right - left + 1.0), 1.0f});
    }
}

}  // namespace platform
