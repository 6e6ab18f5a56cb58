// Pictures turned and scaled onto the pixel grid on the CPU, the way a GPU
// draws a textured quad: a pixel belongs to the picture when its centre
// falls on it, and takes the picture's colour there, filtered bilinearly
// with the edges clamped. For renderers that cannot do this themselves,
// and for masked drawing, which no renderer does.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel_grid.h"
#include "png_loader.h"

namespace platform {

struct PicturePlace {
    double x = 0.0;  // where the handle lands
    double y = 0.0;
    double handleX = 0.0;  // pixels from the picture's top-left corner
    double handleY = 0.0;
    double rotation = 0.0;  // degrees, clockwise on screen, about the handle
    double scaleX = 1.0;    // about the handle; negative mirrors
    double scaleY = 1.0;
};

// The pixels a placed picture covers: their bounding box and its rows of
// r, g, b, a, alpha 0 where the picture is not.
struct PlacedPixels {
    PixelRect box;
    std::vector<std::uint8_t> rgba;
};

// What becomes of the filtered alpha of the pixels the picture covers.
struct PlacedAlpha {
    enum Rule {
        Filtered,  // kept
        Opaque,    // made opaque
        Masked,    // made opaque where it, times maskAlpha, is at least one half; the pixel left out elsewhere
    };
    Rule rule = Filtered;
    float maskAlpha = 1.0f;
};

// The picture placed within a window of width by height pixels.
void placePicture(const RgbaImage& picture, const PicturePlace& place, int width, int height, PlacedAlpha alpha,
                  PlacedPixels& placed);

// Multiplies each pixel's colour by its alpha, rounding.
void premultiply(std::vector<std::uint8_t>& rgba);

}  // namespace platform
