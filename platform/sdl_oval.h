// Filled ellipses for a renderer that has none: one span a pixel row, so
// the same box always covers the same pixels on every renderer.
#pragma once

#include <SDL2/SDL_rect.h>

#include <vector>

namespace platform {

// Replaces rows with the spans of the ellipse inscribed in the box x, y,
// w, h (pixels; a negative size extends the box to the left or up) that
// lie within a picture of width by height pixels. A pixel belongs to the
// ellipse when its centre lies inside or on it.
void ovalRows(float x, float y, float w, float h, int width, int height, std::vector<SDL_FRect>& rows);

}  // namespace platform
