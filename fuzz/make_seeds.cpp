// Writes the fuzzer's seed corpus into a directory: one small file for every
// colour type, bit depth, transparency and interlacing the writer makes, so
// that the fuzzer starts from each path through the decoder.
#include "tools/png_writer.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

using tools::PngColour;

struct Kind {
    const char* name;
    PngColour colour;
    int channels;
    int bitDepth;
};

constexpr Kind kinds[] = {
    {"grey1", PngColour::grey, 1, 1},
    {"grey2", PngColour::grey, 1, 2},
    {"grey4", PngColour::grey, 1, 4},
    {"grey8", PngColour::grey, 1, 8},
    {"grey16", PngColour::grey, 1, 16},
    {"greyalpha8", PngColour::greyAlpha, 2, 8},
    {"greyalpha16", PngColour::greyAlpha, 2, 16},
    {"rgb8", PngColour::rgb, 3, 8},
    {"rgb16", PngColour::rgb, 3, 16},
    {"rgba8", PngColour::rgba, 4, 8},
    {"rgba16", PngColour::rgba, 4, 16},
    {"palette1", PngColour::palette, 1, 1},
    {"palette2", PngColour::palette, 1, 2},
    {"palette4", PngColour::palette, 1, 4},
    {"palette8", PngColour::palette, 1, 8},
};

// 5x3 pixels: six Adam7 passes hold pixels and one is empty; rows of fewer
// than 8 bits a pixel end mid-byte.
tools::PngPicture sample(const Kind& kind, bool interlaced, bool transparent) {
    tools::PngPicture picture;
    picture.width = 5;
    picture.height = 3;
    picture.colour = kind.colour;
    picture.bitDepth = kind.bitDepth;
    picture.interlaced = interlaced;
    const int levels = 1 << kind.bitDepth;
    const int count = picture.width * picture.height * kind.channels;
    for (int i = 0; i < count; ++i) picture.samples.push_back(std::uint16_t((i * 7919) % levels));
    if (kind.colour == PngColour::palette) {
        for (int i = 0; i < levels; ++i) {
            picture.palette.push_back({std::uint8_t(i * 40), std::uint8_t(255 - i), std::uint8_t(i * 3)});
        }
        if (transparent) picture.paletteAlpha = {0, 128};
    } else if (transparent) {
        picture.transparentKey.assign(std::size_t(kind.channels), std::uint16_t(levels - 1));
    }
    return picture;
}

bool takesTrns(PngColour colour) {
    return colour == PngColour::grey || colour == PngColour::rgb || colour == PngColour::palette;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    try {
        for (const Kind& kind : kinds) {
            for (bool interlaced : {false, true}) {
                for (bool transparent : {false, true}) {
                    if (transparent && !takesTrns(kind.colour)) continue;
                    const std::string name = std::string(argv[1]) + "/" + kind.name + (interlaced ? "-interlaced" : "") +
                                             (transparent ? "-trns" : "") + ".png";
                    tools::writePngFile(name, sample(kind, interlaced, transparent));
                }
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
