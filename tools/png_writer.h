// Makes PNG files of every colour type, bit depth and interlacing that the
// loader must read: the box picture and the tests' and fuzzer's sample files
// all come from here, so they are real libpng output, not hand-typed bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

enum class PngColour { grey, greyAlpha, rgb, rgba, palette };

struct PaletteEntry {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct PngPicture {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::rgba;
    // 1, 2, 4 or 8 for palette; 1, 2, 4, 8 or 16 for grey; 8 or 16 for the rest.
    int bitDepth = 8;
    bool interlaced = false;
    // Rows top to bottom, one value a channel (one palette index a pixel),
    // each below 2^bitDepth.
    std::vector<std::uint16_t> samples;
    std::vector<PaletteEntry> palette;
    // tRNS for palette pictures: the alpha of the first entries, the rest opaque.
    std::vector<std::uint8_t> paletteAlpha;
    // tRNS for grey (one value) or rgb (three) pictures: the colour that is transparent.
    std::vector<std::uint16_t> transparentKey;
};

// An 8-bit RGBA picture from r, g, b, a bytes, rows top to bottom.
PngPicture rgbaPicture(int width, int height, const std::vector<std::uint8_t>& rgba);

// The whole file. Throws std::invalid_argument for an inconsistent picture
// and std::runtime_error with libpng's reason if libpng refuses it.
std::vector<std::uint8_t> encodePng(const PngPicture& picture);

// Throws as encodePng, and std::runtime_error if the file cannot be written.
void writePngFile(const std::string& path, const PngPicture& picture);

// For files no encoder would write (bad lengths, huge headers, bombs):
// the 8-byte signature, an IHDR body, and a chunk with its length and CRC.
std::vector<std::uint8_t> pngSignature();
std::vector<std::uint8_t> ihdrData(std::uint32_t width, std::uint32_t height, PngColour colour, int bitDepth,
                                   bool interlaced);
void appendChunk(std::vector<std::uint8_t>& file, const std::string& type, const std::vector<std::uint8_t>& data);

}  // namespace tools
