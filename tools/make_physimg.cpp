// Draws the picture every box wears: a small wooden crate, 22 pixels square
// since a box is 21.33 pixels across, with planks, a darker frame and a
// diagonal brace. It is opaque RGBA, so no pixel of it turns transparent,
// and it is drawn from integers alone, so every build makes the same file.
#include "tools/png_writer.h"

#include <cstdio>
#include <exception>

namespace {

constexpr int size = 22;     // pixels
constexpr int frameWidth = 2;  // pixels
constexpr int plankHeight = 6; // pixels; three planks fill the inside

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb shade(Rgb colour, int amount) {
    return {colour.r + amount, colour.g + amount, colour.b + amount};
}

// A faint grain along the planks: varies slowly across and quickly down.
int grain(int x, int y) {
    return ((y * 5 + (x / 4) * 3) % 7 - 3) * 3;
}

Rgb crateColour(int x, int y) {
    const Rgb outerEdge{72, 45, 24};
    const Rgb frame{104, 66, 35};
    const Rgb nail{168, 166, 156};
    const Rgb plank{184, 130, 74};
    const Rgb seam{128, 86, 46};
    const Rgb brace{152, 102, 55};
    const Rgb braceShadow{118, 78, 41};

    const int last = size - 1;
    const bool corner = (x == 1 || x == last - 1) && (y == 1 || y == last - 1);
    if (corner) return nail;
    if (x == 0 || y == 0 || x == last || y == last) return outerEdge;
    if (x < frameWidth || y < frameWidth || x > last - frameWidth || y > last - frameWidth) {
        return shade(frame, grain(x, y) / 3);
    }

    // The brace runs from the top-left to the bottom-right corner, with its
    // shadow falling below it.
    const int offset = y - x;
    if (offset >= -1 && offset <= 1) return shade(brace, grain(x, y) / 2);
    if (offset == 2) return braceShadow;

    const int insideY = y - frameWidth;
    if (insideY > 0 && insideY % plankHeight == 0) return seam;
    const int plankIndex = insideY / plankHeight;
    return shade(plank, grain(x, y) - 8 * (plankIndex % 2));
}

tools::PngPicture cratePicture() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb colour = crateColour(x, y);
            rgba.insert(rgba.end(), {std::uint8_t(colour.r), std::uint8_t(colour.g), std::uint8_t(colour.b), 255});
        }
    }
    return tools::rgbaPicture(size, size, rgba);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    try {
        tools::writePngFile(argv[1], cratePicture());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_physimg: %s\n", error.what());
        return 1;
    }
    return 0;
}
