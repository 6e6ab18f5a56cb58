/*
 * Sends a picture's four corners forward through scale and turn about the handle to get a clipped
 * pixel box. It then walks each pixel centre of that box back into picture coordinates by adding
 * fixed steps. Centres that land on the picture take a bilinear blend of the four nearest texels,
 * which the alpha rule keeps, makes opaque or drops; other pixels keep the zero fill. premultiply
 * is a separate pass over any RGBA bytes.
 */
#include "placed_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform {

void placePicture(const RgbaImage& picture, const PicturePlace& place, int width, int height, PlacedAlpha alpha,
                  PlacedPixels& placed) {
    placed.box = {};
    placed.rgba.clear();
    // Both outputs are already emptied, so these cases give no box and no pixels; a zero scale has
    // no inverse for the steps below.
    if (picture.width <= 0 || picture.height <= 0 || place.scaleX == 0.0 || place.scaleY == 0.0) return;
    const double angle = place.rotation * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);

    // The box the picture's corners span on screen.
    double left = INFINITY;
    double right = -INFINITY;
    double top = INFINITY;
    double bottom = -INFINITY;
    for (const double u : {0.0, static_cast<double>(picture.width)}) {
        for (const double v : {0.0, static_cast<double>(picture.height)}) {
            const double dx = place.scaleX * (u - place.handleX);
            const double dy = place.scaleY * (v - place.handleY);
            const double x = place.x + c * dx - s * dy;
            const double y = place.y + s * dx + c * dy;
            left = std::fmin(left, x);
            right = std::fmax(right, x);
            top = std::fmin(top, y);
            bottom = std::fmax(bottom, y);
        }
    }
    // The corners' bounds hold the whole turned picture, but also parts it does not cover, which
    // fail the test in the loop.
    const PixelRect box = centresWithin(left, top, right - left, bottom - top, width, height);
    if (box.empty()) return;
    placed.box = box;
    placed.rgba.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height) * 4, 0);

    // A pixel centre's place in the picture, in its pixels: the turn and
    // scale undone. u grows by uStepX a pixel to the right, by uStepY a row down.
    const double uStepX = c / place.scaleX;
    // The turn's inverse is its transpose: u = handleX + (c·X + s·Y) / scaleX and v = handleY +
    // (-s·X + c·Y) / scaleY, with X and Y measured from the place.
    const double uStepY = s / place.scaleX;
    const double vStepX = -s / place.scaleY;
    const double vStepY = c / place.scaleY;
    const double pictureWidth = picture.width;
    const double pictureHeight = picture.height;
    // Clamping makes the neighbours of an edge texel repeat it, so the blend near the border never
    // reads outside the pixels.
    const auto texel = [&picture](int column, int row) {
        column = std::clamp(column, 0, picture.width - 1);
        row = std::clamp(row, 0, picture.height - 1);
        return &picture.pixels[(static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) +
                                static_cast<std::size_t>(column)) * 4];
    };

    std::uint8_t* out = placed.rgba.data();
    for (int row = box.y; row < box.y + box.height; ++row) {
        const double dy = row + 0.5 - place.y;
        const double dx = box.x + 0.5 - place.x;
        double u = place.handleX + uStepX * dx + uStepY * dy;
        double v = place.handleY + vStepX * dx + vStepY * dy;
        for (int column = 0; column < box.width; ++column, out += 4, u += uStepX, v += vStepX) {
            if (!(u >= 0.0 && u < pictureWidth && v >= 0.0 && v < pictureHeight)) continue;
            // Texel centres lie at half pixels.
            const double su = u - 0.5;
            const double sv = v - 0.5;
            const double u0 = std::floor(su);
            const double v0 = std::floor(sv);
            const double fu = su - u0;
            const double fv = sv - v0;
            const int i = static_cast<int>(u0);
            const int j = static_cast<int>(v0);
            const std::uint8_t* p00 = texel(i, j);
            const std::uint8_t* p10 = texel(i + 1, j);
            const std::uint8_t* p01 = texel(i, j + 1);
            const std::uint8_t* p11 = texel(i + 1, j + 1);
            const double w00 = (1.0 - fu) * (1.0 - fv);
            const double w10 = fu * (1.0 - fv);
            const double w01 = (1.0 - fu) * fv;
            const double w11 = fu * fv;
            std::array<double, 4> filtered{};
            for (std::size_t k = 0; k < 4; ++k) filtered[k] = w00 * p00[k] + w10 * p10[k] + w01 * p01[k] + w11 * p11[k];
            // With filtered alpha 200 and maskAlpha 0.5, 200 / 255 · 0.5 ≈ 0.39 is under one half,
            // so the pixel stays at zero.
            if (alpha.rule == PlacedAlpha::Masked && filtered[3] / 255.0 * alpha.maskAlpha < 0.5) continue;
            // Never negative: rounding is adding a half and cutting off.
            for (std::size_t k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(filtered[k] + 0.5);
            out[3] = alpha.rule == PlacedAlpha::Filtered ? static_cast<std::uint8_t>(filtered[3] + 0.5) : 255;
        }
    }
}

// Trailing bytes short of a whole pixel are left alone; adding 127 before dividing rounds, so
// colour 200 at alpha 128 becomes 100.
void premultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
        const unsigned alpha = rgba[at + 3];
        for (std::size_t k = 0; k < 3; ++k) rgba[at + k] = static_cast<std::uint8_t>((rgba[at + k] * alpha + 127) / 255);
    }
}

}  // namespace platform
