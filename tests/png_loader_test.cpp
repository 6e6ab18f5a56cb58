/*
 * Builds PNG files in memory, feeds them to platform::decodePng or writes them to disk for
 * platform::loadPng, and checks either the RGBA pixels or the refusal reason. Pictures come from
 * tools::encodePng, or from the chunk helpers when a file must be malformed on purpose. Decode
 * cases cover colour types, bit depths, keys, palettes and Adam7. Refusal cases cover cut and
 * damaged files, oversized headers and zero bombs. The file tests fork a child with a watchdog so
 * that a blocking open cannot hang the suite.
 */
#include "platform/png_loader.h"
#include "tools/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using tools::PngColour;
using tools::PngPicture;

// Samples are one value per channel per pixel, row by row, at the picture's bit depth; palette
// pictures give indices.
PngPicture picture(int width, int height, PngColour colour, int bitDepth, std::vector<std::uint16_t> samples) {
    PngPicture result;
    result.width = width;
    result.height = height;
    result.colour = colour;
    result.bitDepth = bitDepth;
    result.samples = std::move(samples);
    return result;
}

// Takes the picture by value, so the caller's picture is left as it was; the PaletteWithoutTrns
// cases pass an empty alpha list.
PngPicture withPalette(PngPicture base, std::vector<tools::PaletteEntry> palette, Bytes alpha) {
    base.palette = std::move(palette);
    base.paletteAlpha = std::move(alpha);
    return base;
}

// The key holds one sample for grey and three for RGB, at the picture's depth, as in the Grey16
// and Rgb key cases.
PngPicture withKey(PngPicture base, std::vector<std::uint16_t> key) {
    base.transparentKey = std::move(key);
    return base;
}

PngPicture interlaced(PngPicture base) {
    base.interlaced = true;
    return base;
}

// "(r,g,b,a) (r,g,b,a) ...", so a mismatch shows which pixel and channel.
std::string describePixels(const Bytes& pixels) {
    // Stops at the last whole pixel, so trailing bytes short of four are not printed; comparing
    // these strings puts every channel in a failure message.
    std::ostringstream text;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        text << '(' << int(pixels[i]) << ',' << int(pixels[i + 1]) << ',' << int(pixels[i + 2]) << ','
             << int(pixels[i + 3]) << ") ";
    }
    return text.str();
}

// A 9x9 picture touches every pass of Adam7 interlacing, several times.
PngPicture gradientRgba9x9() {
    std::vector<std::uint16_t> samples;
    // Every value fits 8 bits: x * 28 and (x + y) * 14 reach at most 224, and 255 - x*y*3 falls no
    // lower than 255 - 192 = 63.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            samples.insert(samples.end(), {std::uint16_t(x * 28), std::uint16_t(y * 28), std::uint16_t((x + y) * 14),
                                           std::uint16_t(255 - x * y * 3)});
        }
    }
    return picture(9, 9, PngColour::rgba, 8, samples);
}

Bytes gradientRgba9x9Pixels() {
    const PngPicture source = gradientRgba9x9();
    // RGBA at 8 bits decodes unchanged, so the expected pixels are the samples themselves.
    return Bytes(source.samples.begin(), source.samples.end());
}

// Grey levels 0..15 repeating, so one pixel in sixteen is black.
PngPicture greyRamp4Bit5x7() {
    std::vector<std::uint16_t> samples;
    // 35 samples fill 5 x 7, and i % 16 always fits 4 bits.
    for (int i = 0; i < 35; ++i) samples.push_back(std::uint16_t(i % 16));
    return picture(5, 7, PngColour::grey, 4, samples);
}

Bytes greyRamp4Bit5x7Pixels() {
    Bytes pixels;
    for (int i = 0; i < 35; ++i) {
        // Times 17 widens 4 bits to 8: 5 gives 85 and 15 gives 255, the same scaling as the
        // Grey4BitScaledTo255 case.
        const auto level = std::uint8_t((i % 16) * 17);
        // Level 0 is black, which a grey picture without a key decodes as transparent.
        pixels.insert(pixels.end(), {level, level, level, std::uint8_t(level == 0 ? 0 : 255)});
    }
    return pixels;
}

// Noise does not compress, so every row costs its full size in the file:
// the worst case for the limit on image data read with the last row.
PngPicture noisyRgba16(int width, int height) {
    std::vector<std::uint16_t> samples;
    // A fixed seed makes each call give the same samples, which the 1500x40 cases rely on when
    // they build the picture and its expected bytes separately.
    std::uint32_t state = 2024;
    for (int i = 0; i < width * height * 4; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 16 bits of the 32-bit state become one 16-bit sample.
        samples.push_back(std::uint16_t(state >> 16));
    }
    return picture(width, height, PngColour::rgba, 16, samples);
}

Bytes topBytes(const PngPicture& source) {
    Bytes pixels;
    // Keeping only the high byte matches the decoder stripping 16 bits to 8 without rounding; the
    // picture is already RGBA, so nothing is added.
    for (std::uint16_t sample : source.samples) pixels.push_back(std::uint8_t(sample >> 8));
    return pixels;
}

struct DecodeCase {
    std::string name;
    PngPicture picture;
    Bytes expected;  // RGBA, rows top to bottom
};

// Makes gtest show a failing parameter by its name instead of dumping its bytes.
void PrintTo(const DecodeCase& test, std::ostream* out) {
    *out << test.name;
}

std::vector<DecodeCase> decodeCases() {
    // Index 0 is black, so the palette cases can show when black turns transparent and when tRNS
    // prevents it.
    const std::vector<tools::PaletteEntry> blackRedGreenBlue{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Only exact black loses its alpha: in the first case (0,0,0) gets alpha 0 while (0,0,1) and
    // (1,0,0) keep 255; a palette's index 0 behaves the same only when there is no tRNS.
    return {
        {"RgbBlackBecomesTransparent",
         picture(3, 2, PngColour::rgb, 8, {0, 0, 0, 10, 20, 30, 255, 255, 255, 0, 0, 1, 1, 0, 0, 0, 0, 0}),
         {0, 0, 0, 0, 10, 20, 30, 255, 255, 255, 255, 255, 0, 0, 1, 255, 1, 0, 0, 255, 0, 0, 0, 0}},
        {"RgbaKeepsBlackAndItsOwnAlpha", picture(3, 1, PngColour::rgba, 8, {0, 0, 0, 255, 1, 2, 3, 0, 0, 0, 0, 9}),
         {0, 0, 0, 255, 1, 2, 3, 0, 0, 0, 0, 9}},
        {"GreyBlackBecomesTransparent", picture(3, 1, PngColour::grey, 8, {0, 128, 255}),
         {0, 0, 0, 0, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"GreyAlphaKeepsBlack", picture(2, 1, PngColour::greyAlpha, 8, {0, 255, 200, 7}),
         {0, 0, 0, 255, 200, 200, 200, 7}},
        {"PaletteWithTrnsKeepsBlack",
         withPalette(picture(4, 1, PngColour::palette, 8, {0, 1, 2, 3}), blackRedGreenBlue, {255, 128}),
         {0, 0, 0, 255, 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255}},
        {"PaletteWithoutTrnsBlackBecomesTransparent",
         withPalette(picture(4, 1, PngColour::palette, 8, {0, 1, 2, 3}), blackRedGreenBlue, {}),
         {0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
        {"Palette2BitUnpacked", withPalette(picture(5, 1, PngColour::palette, 2, {3, 2, 1, 0, 3}), blackRedGreenBlue, {}),
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255}},
        // 0x80FF keeps its top byte 0x80; rounding or gamma would change it.
        {"Rgb16StrippedNotScaled", picture(2, 1, PngColour::rgb, 16, {0x80FF, 0x1234, 0xFFFF, 0x0001, 0x00FF, 0x0100}),
         {0x80, 0x12, 0xFF, 255, 0, 0, 1, 255}},
        {"Rgba16StrippedNotScaled", picture(1, 1, PngColour::rgba, 16, {0x80FF, 0x0000, 0x4321, 0x7FFF}),
         {0x80, 0, 0x43, 0x7F}},
        // The key is matched at 16 bits, before the low byte is dropped.
        {"Grey16KeyMatchedAtFullDepth", withKey(picture(3, 1, PngColour::grey, 16, {0x1234, 0x1235, 0}), {0x1234}),
         {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 0, 0, 0, 255}},
        {"RgbKeyIsTheOnlyTransparentColour",
         withKey(picture(3, 1, PngColour::rgb, 8, {10, 20, 30, 0, 0, 0, 10, 20, 31}), {10, 20, 30}),
         {10, 20, 30, 0, 0, 0, 0, 255, 10, 20, 31, 255}},
        // Nine pixels: a second, partly filled byte a row.
        {"Grey1BitScaledTo255", picture(9, 1, PngColour::grey, 1, {0, 1, 1, 0, 1, 0, 0, 1, 1}),
         {0,   0,   0,   0,   255, 255, 255, 255, 255, 255, 255, 255, 0,   0,   0,   0,   255, 255,
          255, 255, 0,   0,   0,   0,   0,   0,   0,   0,   255, 255, 255, 255, 255, 255, 255, 255}},
        {"Grey2BitScaledTo255", picture(4, 1, PngColour::grey, 2, {0, 1, 2, 3}),
         {0, 0, 0, 0, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"Grey4BitScaledTo255", picture(3, 1, PngColour::grey, 4, {0, 5, 15}),
         {0, 0, 0, 0, 85, 85, 85, 255, 255, 255, 255, 255}},
        {"InterlacedRgba", interlaced(gradientRgba9x9()), gradientRgba9x9Pixels()},
        {"InterlacedGrey4Bit", interlaced(greyRamp4Bit5x7()), greyRamp4Bit5x7Pixels()},
        {"IncompressibleRgba16", noisyRgba16(1500, 40), topBytes(noisyRgba16(1500, 40))},
        {"IncompressibleInterlacedRgba16", interlaced(noisyRgba16(1500, 40)), topBytes(noisyRgba16(1500, 40))},
    };
}

class PngDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PngDecode, GivesTheFilesPixelsAsRgba) {
    const DecodeCase& test = GetParam();
    const Bytes file = tools::encodePng(test.picture);
    // Decodes with the default limits; the 1500x40 cases stay inside them.
    const platform::PngResult result = platform::decodePng(file.data(), file.size());
    // Stops here on a refusal, so width, height and pixels are read only from a decoded image.
    ASSERT_TRUE(result.ok()) << "expected an image, got the error: " << result.error;
    EXPECT_EQ(result.image.width, test.picture.width);
    EXPECT_EQ(result.image.height, test.picture.height);
    EXPECT_EQ(describePixels(result.image.pixels), describePixels(test.expected));
}

// Each test is named after its case, so a failure reports, for example, Palette2BitUnpacked.
INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, PngDecode, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A picture whose compressed data is long enough to cut or damage in the middle.
Bytes noisyRgbFile() {
    std::vector<std::uint16_t> samples;
    std::uint32_t state = 12345;
    // 32 x 32 x 3 samples, one byte each, taken as the top byte of the 32-bit state.
    for (int i = 0; i < 32 * 32 * 3; ++i) {
        state = state * 1103515245u + 12345u;
        samples.push_back(std::uint16_t(state >> 24));
    }
    return tools::encodePng(picture(32, 32, PngColour::rgb, 8, samples));
}

std::size_t idatDataOffset(const Bytes& file) {
    // std::end("IDAT") - 1 leaves out the terminating NUL; the result is the offset just past the
    // chunk type, where IDAT's data starts.
    const auto at = std::search(file.begin(), file.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    return std::size_t(at - file.begin()) + 4;
}

Bytes headerOnly(std::uint32_t width, std::uint32_t height, PngColour colour) {
    // Signature and an 8-bit, non-interlaced IHDR only, with no IDAT or IEND, so the decoder must
    // refuse it from the header alone or find it cut short.
    Bytes file = tools::pngSignature();
    tools::appendChunk(file, "IHDR", tools::ihdrData(width, height, colour, 8, false));
    return file;
}

Bytes withImageData(Bytes file, const Bytes& zlibStream) {
    // The IEND chunk is empty, so it adds 12 bytes: length, type and CRC.
    tools::appendChunk(file, "IDAT", zlibStream);
    tools::appendChunk(file, "IEND", {});
    return file;
}

// A zlib stream of `count` zero bytes, deflated a mebibyte at a time so the
// zeros themselves are never held.
Bytes deflatedZeros(std::size_t count) {
    // Zero-initialised, so the allocator fields are null and zlib uses its defaults.
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One mebibyte of zeros is reused as the input for every step: 64 MiB takes 64 steps.
    Bytes zeros(1 << 20);
    Bytes out;
    Bytes buffer(1 << 16);
    std::size_t left = count;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const std::size_t take = std::min(left, zeros.size());
        stream.next_in = zeros.data();
        stream.avail_in = uInt(take);
        left -= take;
        // The step that uses up `count` finishes the stream; with a count of 0 the first step
        // already asks for Z_FINISH.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            // When deflate fills the whole output buffer it may hold more output, so the inner
            // loop calls it again until some room is left over.
            status = deflate(&stream, flush);
            // Only the bytes produced in this call are kept: the buffer size minus what is still
            // free.
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Each file is made only by the test that uses it: ctest runs every test in
// a process of its own, and the bombs take a moment to deflate.
struct FailureCase {
    std::string name;
    // A captureless lambda converts to this plain function pointer.
    Bytes (*makeFile)();
    // Matched as a substring of the error, not as the whole text.
    std::string expectedReason;  // words the reason must contain
};

void PrintTo(const FailureCase& test, std::ostream* out) {
    *out << test.name;
}

Bytes flipBit(Bytes file, std::size_t at, std::uint8_t bit) {
    file[at] ^= bit;
    return file;
}

Bytes firstBytes(const Bytes& file, std::size_t count) {
    // `count` must not be more than the file's size.
    return Bytes(file.begin(), file.begin() + std::ptrdiff_t(count));
}

std::vector<FailureCase> failureCases() {
    return {
        {"Empty", [] { return Bytes{}; }, "empty file"},
        {"TextFile", [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}; },
         "not a PNG file"},
        {"BadSignature", [] { return flipBit(noisyRgbFile(), 1, 0x01); }, "not a PNG file"},
        {"SignatureCut", [] { return firstBytes(noisyRgbFile(), 5); }, "truncated"},
        {"CutInsideImageData",
         [] {
             const Bytes file = noisyRgbFile();
             // 100 bytes into IDAT's data, so the file ends in the middle of the compressed
             // stream.
             return firstBytes(file, idatDataOffset(file) + 100);
         },
         "truncated"},
        {"CutBeforeEnd",
         [] {
             const Bytes file = noisyRgbFile();
             // IEND is 12 bytes with no data, so this removes it exactly and leaves IDAT whole.
             return firstBytes(file, file.size() - 12);
         },
         "truncated"},
        // The last byte of IDAT's CRC, just before the 12-byte IEND.
        {"ImageDataCrc",
         [] {
             const Bytes file = noisyRgbFile();
             return flipBit(file, file.size() - 13, 0x01);
         },
         "IDAT: CRC error"},
        // zlib's own check finds the damage before the chunk's CRC is read.
        {"DamagedImageData",
         [] {
             const Bytes file = noisyRgbFile();
             // Ten bytes in is past the 2-byte zlib header, inside the deflate data.
             return flipBit(file, idatDataOffset(file) + 10, 0x01);
         },
         "corrupt: IDAT: incorrect data check"},
        // The last byte of IHDR's CRC: 8 signature bytes, 8 of length and type, 13 of data.
        {"HeaderCrc", [] { return flipBit(noisyRgbFile(), 32, 0x80); }, "IHDR: CRC error"},
        {"HugeDimensions", [] { return headerOnly(60000, 60000, PngColour::rgb); },
         "too large: 60000x60000 pixels, the limit is 4096x4096"},
        {"TooWideOnly", [] { return headerOnly(4097, 1, PngColour::rgb); }, "too large: 4097x1 pixels"},
        {"ZeroWidth", [] { return headerOnly(0, 1, PngColour::rgb); }, "corrupt: Invalid IHDR data"},
        // The sPLT declares 0x67494678 bytes that never come: 41 bytes in all.
        // Asking for them would exceed the 128 MiB memory limit and read "too large".
        {"SpltLengthBomb",
         [] {
             Bytes file = headerOnly(1, 1, PngColour::rgb);
             // These 8 bytes are the big-endian length and the chunk type, with neither data nor
             // CRC after them.
             file.insert(file.end(), {0x67, 0x49, 0x46, 0x78, 's', 'P', 'L', 'T'});
             return file;
         },
         "truncated: a chunk is longer than the file"},
        {"ZeroBombBeyondDimensionCap",
         [] { return withImageData(headerOnly(40000, 40000, PngColour::rgb), deflatedZeros(64u << 20)); },
         "too large: 40000x40000 pixels"},
        {"ZeroBombExcessData",
         [] { return withImageData(headerOnly(64, 64, PngColour::rgb), deflatedZeros(64u << 20)); },
         "corrupt: IDAT: Too much image data"},
    };
}

class PngRefusal : public testing::TestWithParam<FailureCase> {};

TEST_P(PngRefusal, GivesNoImageAndSaysWhy) {
    const FailureCase& test = GetParam();
    // Each file is built here, inside the test, so a bomb is deflated only by the test that needs
    // it.
    const Bytes file = test.makeFile();
    const platform::PngResult result = platform::decodePng(file.data(), file.size());
    EXPECT_FALSE(result.ok()) << "expected a refusal, got a " << result.image.width << "x" << result.image.height
                              << " image";
    EXPECT_NE(result.error.find(test.expectedReason), std::string::npos)
        << "expected the reason to contain \"" << test.expectedReason << "\", got \"" << result.error << "\"";
    // A refused result carries no partial image: no pixels and a width of 0.
    EXPECT_TRUE(result.image.pixels.empty());
    EXPECT_EQ(result.image.width, 0);
}

INSTANTIATE_TEST_SUITE_P(BrokenAndHostileFiles, PngRefusal, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(PngLimitsTest, MemoryLimitCoversLibpngAndThePixels) {
    const Bytes small = tools::encodePng(gradientRgba9x9());
    const Bytes large = tools::encodePng(noisyRgba16(256, 256));
    struct Case {
        const Bytes* file;
        std::size_t limit;  // bytes
        std::string expected;
    };
    // The last large case needs 256*256*4 = 262144 bytes of RGBA output, more than 200 << 10 =
    // 204800 but within 1 << 20, so it decodes with an empty error.
    const Case cases[] = {
        {&small, 300, "too large: decoding needs more than 300 bytes"},  // not even libpng's own state
        {&small, 8 << 10, "too large: decoding needs more than 8192 bytes"},  // not zlib's window
        {&large, 200 << 10, "too large: 256x256 pixels need more than 204800 bytes"},
        {&large, 1 << 20, ""},
    };
    for (const Case& test : cases) {
        platform::PngLimits limits;
        limits.maxMemoryBytes = test.limit;
        const platform::PngResult result = platform::decodePng(test.file->data(), test.file->size(), limits);
        EXPECT_EQ(result.error, test.expected) << "with a limit of " << test.limit << " bytes";
    }
}

TEST(PngLimitsTest, FileSizeAndDimensionLimitsAreTheCallers) {
    const Bytes file = tools::encodePng(gradientRgba9x9());
    platform::PngLimits small;
    small.maxFileBytes = 100;
    // The reason gives the file's real size, so the expected text is built from it.
    EXPECT_EQ(platform::decodePng(file.data(), file.size(), small).error,
              "too large: " + std::to_string(file.size()) + " bytes, the limit is 100 bytes");
    platform::PngLimits narrow;
    narrow.maxWidth = 8;
    EXPECT_EQ(platform::decodePng(file.data(), file.size(), narrow).error,
              "too large: 9x9 pixels, the limit is 8x4096");
}

// A child process runs loadPng: a load that blocks is ended by the child's
// alarm instead of hanging the suite, and a child may give up root.
struct ChildLoad {
    // False by default, so a failed pipe, returned as {}, counts as not finished.
    bool finished = false;  // exited by itself within the watchdog
    bool droppedPrivileges = true;
    std::string reason;  // "ok" or the error
};

// Different from 0 (reason written) and 1 (short write); a child ended by its alarm is signalled
// rather than exited, so it matches neither.
constexpr int cannotDropPrivileges = 3;
constexpr unsigned watchdogSeconds = 5;

ChildLoad loadInChild(const std::string& path, bool asNobody) {
    int fds[2];
    // With no pipe there is no child; the caller sees an unfinished load.
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(watchdogSeconds);
        // Only root changes user; a child that is not root loads as itself and never exits with
        // code 3.
        if (asNobody && ::geteuid() == 0) {
            const gid_t nogroup = 65534;
            const uid_t nobody = 65534;
            // The supplementary groups and the group must be dropped first, because once the user
            // is 65534 the process may no longer change them.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
                ::_exit(cannotDropPrivileges);
            }
        }
        const platform::PngResult result = platform::loadPng(path);
        const std::string reason = result.ok() ? "ok" : result.error;
        // The reason goes through the pipe; _exit leaves without running exit handlers inherited
        // from the parent's gtest process.
        const ssize_t written = ::write(fds[1], reason.data(), reason.size());
        ::_exit(written == ssize_t(reason.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent closed its write end first, so read returns 0 once the child exits instead of
    // waiting forever.
    ChildLoad load;
    char buffer[256];
    ssize_t count = 0;
    while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) load.reason.append(buffer, std::size_t(count));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Finished only on a normal exit with code 0; a write cut short or a kill by the alarm both
    // count as not finished.
    load.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // False only when the child exited with cannotDropPrivileges; any other outcome leaves it
    // true.
    load.droppedPrivileges = !(WIFEXITED(status) && WEXITSTATUS(status) == cannotDropPrivileges);
    return load;
}

class PngFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "png_loader_test.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, writing through the string's buffer, and a failure
        // here stops the test before it runs.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        // Other users may enter, so a child without root reaches the files.
        std::filesystem::permissions(directory, std::filesystem::perms(0755));
        // Only the name is set; each test creates the file, directory or FIFO it needs, and
        // MissingFile relies on nothing being there.
        path = (directory / "physimg.png").string();
    }
    // Removes whatever the test left in the directory, including a FIFO or a nested directory.
    void TearDown() override { std::filesystem::remove_all(directory); }

    void write(const Bytes& bytes) {
        // Truncates any earlier content and writes the bytes unchanged.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path directory;
    std::string path;
};

TEST_F(PngFile, LoadsARegularFile) {
    write(tools::encodePng(gradientRgba9x9()));
    const platform::PngResult result = platform::loadPng(path);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(describePixels(result.image.pixels), describePixels(gradientRgba9x9Pixels()));
}

TEST_F(PngFile, MissingFile) {
    EXPECT_EQ(platform::loadPng(path).error, "no such file");
    // A missing parent directory gives the same reason as a missing file.
    EXPECT_EQ(platform::loadPng((directory / "none" / "physimg.png").string()).error, "no such file");
}

TEST_F(PngFile, DirectoryIsNotOpened) {
    std::filesystem::create_directory(path);
    EXPECT_EQ(platform::loadPng(path).error, "not a regular file (a directory)");
}

TEST_F(PngFile, FifoIsNotWaitedOn) {
    // Opening a FIFO for reading waits for a writer, so the load runs in a child under the
    // watchdog.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const ChildLoad load = loadInChild(path, false);
    ASSERT_TRUE(load.finished) << "loading a FIFO blocked until the " << watchdogSeconds << " s watchdog";
    EXPECT_EQ(load.reason, "not a regular file (a FIFO)");
}

TEST_F(PngFile, UnreadableFile) {
    write(tools::encodePng(gradientRgba9x9()));
    // Root ignores file permissions, so the child drops to user 65534, and the test is skipped
    // when it cannot.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const ChildLoad load = loadInChild(path, true);
    if (!load.droppedPrivileges) GTEST_SKIP() << "cannot become user 65534 to lose root's access";
    ASSERT_TRUE(load.finished) << "the loading child did not finish";
    EXPECT_EQ(load.reason, "permission denied");
}

TEST_F(PngFile, FileLargerThanTheLimitIsNotRead) {
    // 300 zero bytes are no PNG at all, yet the size limit gives the reason, so the size is
    // checked before the content.
    write(Bytes(300, 0));
    platform::PngLimits limits;
    limits.maxFileBytes = 100;
    EXPECT_EQ(platform::loadPng(path, limits).error, "too large: 300 bytes, the limit is 100 bytes");
}

// The build draws physimg.png into bin/ beside tests/.
std::string builtPicturePath() {
    // /proc/self/exe is the running test binary; going up two parents leads from the tests
    // directory to the build directory that holds bin.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "physimg.png")
        .string();
}

TEST(BoxPicture, IsAnOpaque22By22Crate) {
    const platform::PngResult result = platform::loadPng(builtPicturePath());
    ASSERT_TRUE(result.ok()) << builtPicturePath() << ": " << result.error;
    EXPECT_EQ(result.image.width, 22);
    EXPECT_EQ(result.image.height, 22);
    const Bytes& pixels = result.image.pixels;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Every one of the 484 pixels must be fully opaque.
        ASSERT_EQ(pixels[i + 3], 255) << "pixel " << i / 4 << " is not opaque";
    }
    // The frame is darker than the planks it holds.
    const auto brightness = [&](int x, int y) {
        // Rows are 22 pixels of 4 bytes, so (x, y) starts at (y*22 + x) * 4.
        const std::size_t at = std::size_t(y * 22 + x) * 4;
        // The channels are added as int, from 0 up to 765.
        return pixels[at] + pixels[at + 1] + pixels[at + 2];
    };
    // (0, 11) sits on the left edge in the frame; (15, 5) lies inside, on a plank.
    EXPECT_LT(brightness(0, 11), brightness(15, 5));
}

}  // namespace
