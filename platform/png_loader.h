// PNG decoding into 8-bit RGBA, whatever the file's colour type, bit depth
// or interlacing, with hard limits on file size, dimensions and memory so
// that no input can crash, hang or exhaust the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel: r, g, b, a
};

struct PngLimits {
    std::size_t maxFileBytes = 16u << 20;
    int maxWidth = 4096;
    int maxHeight = 4096;
    std::size_t maxMemoryBytes = 128u << 20;  // everything libpng and we allocate
};

// The image, or an empty image and the reason in words.
struct PngResult {
    RgbaImage image;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Decodes a PNG held in memory. Where the file has no alpha (no alpha
// channel and no tRNS chunk), pure black pixels become fully transparent.
PngResult decodePng(const std::uint8_t* data, std::size_t size, const PngLimits& limits = {});

// Reads and decodes a file; only a regular file is opened.
PngResult loadPng(const std::string& path, const PngLimits& limits = {});

}  // namespace platform
