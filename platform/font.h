// The built-in font: 8 by 16 pixels a character, every printable ASCII
// character from ' ' to '~'. Others draw as '?'.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr int GlyphWidth = 8;
constexpr int GlyphHeight = 16;

// One glyph: a byte a row from the top, the leftmost pixel in the highest bit.
using Glyph = std::array<std::uint8_t, GlyphHeight>;

const Glyph& glyph(char c);

}  // namespace platform
