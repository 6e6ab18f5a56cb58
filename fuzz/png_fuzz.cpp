// Feeds arbitrary bytes to the PNG decoder: any crash, sanitizer report,
// leak or hang is a finding, and so is a result that breaks the decoder's
// promise (an image of the size it says, or no image and a reason).
//
// Each input is decoded twice: as it is, and with every chunk's CRC made
// right. A mutation nearly always breaks a CRC, and without the second pass
// the fuzzer would rarely get past the first damaged chunk.
//
// libpng is the system's, built without coverage, so the fuzzer cannot see
// which of its paths an input took. The reason an input was refused stands
// in: each distinct reason, in its own words (no numbers, no chunk name,
// which are whatever bytes the input had), sets an extra counter, which
// libFuzzer takes as new coverage and keeps the input for.
#include "platform/png_loader.h"

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t reasonCounters[4096];

std::string reasonWords(const std::string& reason) {
    const std::size_t lastColon = reason.rfind(": ");
    const std::string tail = lastColon == std::string::npos ? reason : reason.substr(lastColon + 2);
    std::string words;
    for (char c : tail) {
        if (c < '0' || c > '9') words += c;
    }
    return words;
}

// Raw and repaired inputs count apart: the same reason means a different
// path in each.
void countReason(const std::string& reason, bool repaired) {
    const std::size_t slot = (std::hash<std::string>{}(reasonWords(reason)) * 2 + (repaired ? 1 : 0)) %
                             sizeof reasonCounters;
    if (reasonCounters[slot] < 255) ++reasonCounters[slot];
}

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// Stops at the first chunk that runs past the end.
void repairCrcs(std::vector<std::uint8_t>& file) {
    constexpr std::size_t signatureBytes = 8;
    constexpr std::size_t chunkOverhead = 12;  // length, type and CRC
    std::size_t at = signatureBytes;
    while (at + chunkOverhead <= file.size()) {
        const std::uint32_t length = bigEndian32(file.data() + at);
        if (length > file.size() - at - chunkOverhead) return;
        const std::uint8_t* typeAndData = file.data() + at + 4;
        const auto crc = std::uint32_t(crc32(crc32(0, nullptr, 0), typeAndData, uInt(length) + 4));
        std::uint8_t* crcBytes = file.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) crcBytes[i] = std::uint8_t(crc >> (24 - 8 * i));
        at += chunkOverhead + length;
    }
}

void decodeAndCheck(const std::uint8_t* data, std::size_t size, bool repaired) {
    const platform::PngLimits limits;
    const platform::PngResult result = platform::decodePng(data, size, limits);
    const platform::RgbaImage& image = result.image;
    countReason(result.error, repaired);
    if (result.ok()) {
        const bool sized = image.width > 0 && image.height > 0 && image.width <= limits.maxWidth &&
                           image.height <= limits.maxHeight &&
                           image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 4;
        if (!sized) __builtin_trap();
    } else if (image.width != 0 || image.height != 0 || !image.pixels.empty()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeAndCheck(data, size, false);
    std::vector<std::uint8_t> repaired(data, data + size);
    repairCrcs(repaired);
    decodeAndCheck(repaired.data(), repaired.size(), true);
    return 0;
}
