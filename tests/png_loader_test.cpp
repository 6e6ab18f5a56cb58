#include "platform/png_loader.h"
#include "tools/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <grp.h>
#include <signal.h>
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

PngPicture picture(int width, int height, PngColour colour, int bitDepth, std::vector<std::uint16_t> samples) {
    PngPicture result;
    result.width = width;
    result.height = height;
    result.colour = colour;
    result.bitDepth = bitDepth;
    result.samples = std::move(samples);
    return result;
}

PngPicture withPalette(PngPicture base, std::vector<tools::PaletteEntry> palette, Bytes alpha) {
    base.palette = std::move(palette);
    base.paletteAlpha = std::move(alpha);
    return base;
}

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
    return Bytes(source.samples.begin(), source.samples.end());
}

// Grey levels 0..15 repeating, so one pixel in sixteen is black.
PngPicture greyRamp4Bit5x7() {
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < 35; ++i) samples.push_back(std::uint16_t(i % 16));
    return picture(5, 7, PngColour::grey, 4, samples);
}

Bytes greyRamp4Bit5x7Pixels() {
    Bytes pixels;
    for (int i = 0; i < 35; ++i) {
        const auto level = std::uint8_t((i % 16) * 17);
        pixels.insert(pixels.end(), {level, level, level, std::uint8_t(level == 0 ? 0 : 255)});
    }
    return pixels;
}

// Noise does not compress, so every row costs its full size in the file:
// the worst case for the limit on image data read with the last row.
PngPicture noisyRgba16(int width, int height) {
    std::vector<std::uint16_t> samples;
    std::uint32_t state = 2024;
    for (int i = 0; i < width * height * 4; ++i) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(std::uint16_t(state >> 16));
    }
    return picture(width, height, PngColour::rgba, 16, samples);
}

Bytes topBytes(const PngPicture& source) {
    Bytes pixels;
    for (std::uint16_t sample : source.samples) pixels.push_back(std::uint8_t(sample >> 8));
    return pixels;
}

struct DecodeCase {
    std::string name;
    PngPicture picture;
    Bytes expected;  // RGBA, rows top to bottom
};

void PrintTo(const DecodeCase& test, std::ostream* out) {
    *out << test.name;
}

std::vector<DecodeCase> decodeCases() {
    const std::vector<tools::PaletteEntry> blackRedGreenBlue{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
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
    const platform::PngResult result = platform::decodePng(file.data(), file.size());
    ASSERT_TRUE(result.ok()) << "expected an image, got the error: " << result.error;
    EXPECT_EQ(result.image.width, test.picture.width);
    EXPECT_EQ(result.image.height, test.picture.height);
    EXPECT_EQ(describePixels(result.image.pixels), describePixels(test.expected));
}

INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, PngDecode, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A picture whose compressed data is long enough to cut or damage in the middle.
Bytes noisyRgbFile() {
    std::vector<std::uint16_t> samples;
    std::uint32_t state = 12345;
    for (int i = 0; i < 32 * 32 * 3; ++i) {
        state = state * 1103515245u + 12345u;
        samples.push_back(std::uint16_t(state >> 24));
    }
    return tools::encodePng(picture(32, 32, PngColour::rgb, 8, samples));
}

std::size_t idatDataOffset(const Bytes& file) {
    const auto at = std::search(file.begin(), file.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    return std::size_t(at - file.begin()) + 4;
}

Bytes headerOnly(std::uint32_t width, std::uint32_t height, PngColour colour) {
    Bytes file = tools::pngSignature();
    tools::appendChunk(file, "IHDR", tools::ihdrData(width, height, colour, 8, false));
    return file;
}

Bytes withImageData(Bytes file, const Bytes& zlibStream) {
    tools::appendChunk(file, "IDAT", zlibStream);
    tools::appendChunk(file, "IEND", {});
    return file;
}

// A zlib stream of `count` zero bytes, deflated a mebibyte at a time so the
// zeros themselves are never held.
Bytes deflatedZeros(std::size_t count) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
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
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = uInt(buffer.size());
            status = deflate(&stream, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

struct FailureCase {
    std::string name;
    Bytes file;
    std::string expectedReason;  // words the reason must contain
};

void PrintTo(const FailureCase& test, std::ostream* out) {
    *out << test.name;
}

std::vector<FailureCase> failureCases() {
    const Bytes good = noisyRgbFile();
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes damagedImageData = good;
    damagedImageData[idatDataOffset(good) + 10] ^= 0x01;
    Bytes badIdatCrc = good;
    badIdatCrc[good.size() - 13] ^= 0x01;  // the last byte of IDAT's CRC, before the 12-byte IEND
    Bytes badIhdrCrc = good;
    badIhdrCrc[29] ^= 0x80;  // last byte of IHDR's CRC
    // The sPLT declares 0x67494678 bytes that never come: 41 bytes in all.
    Bytes spltBomb = headerOnly(1, 1, PngColour::rgb);
    spltBomb.insert(spltBomb.end(), {0x67, 0x49, 0x46, 0x78, 's', 'P', 'L', 'T'});
    const Bytes zeros64MiB = deflatedZeros(64u << 20);
    return {
        {"Empty", {}, "empty file"},
        {"TextFile", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "not a PNG file"},
        {"BadSignature", badSignature, "not a PNG file"},
        {"SignatureCut", Bytes(good.begin(), good.begin() + 5), "truncated"},
        {"CutInsideImageData", Bytes(good.begin(), good.begin() + std::ptrdiff_t(idatDataOffset(good) + 100)),
         "truncated"},
        {"CutBeforeEnd", Bytes(good.begin(), good.end() - 12), "truncated"},
        {"ImageDataCrc", badIdatCrc, "IDAT: CRC error"},
        // zlib's own check finds the damage before the chunk's CRC is read.
        {"DamagedImageData", damagedImageData, "corrupt: IDAT: incorrect data check"},
        {"HeaderCrc", badIhdrCrc, "IHDR: CRC error"},
        {"HugeDimensions", headerOnly(60000, 60000, PngColour::rgb),
         "too large: 60000x60000 pixels, the limit is 4096x4096"},
        {"TooWideOnly", headerOnly(4097, 1, PngColour::rgb), "too large: 4097x1 pixels"},
        {"ZeroWidth", headerOnly(0, 1, PngColour::rgb), "corrupt: Invalid IHDR data"},
        {"SpltLengthBomb", spltBomb, "truncated: a chunk is longer than the file"},
        {"ZeroBombBeyondDimensionCap", withImageData(headerOnly(40000, 40000, PngColour::rgb), zeros64MiB),
         "too large: 40000x40000 pixels"},
        {"ZeroBombExcessData", withImageData(headerOnly(64, 64, PngColour::rgb), zeros64MiB), "corrupt: "},
    };
}

class PngRefusal : public testing::TestWithParam<FailureCase> {};

TEST_P(PngRefusal, GivesNoImageAndSaysWhy) {
    const FailureCase& test = GetParam();
    const platform::PngResult result = platform::decodePng(test.file.data(), test.file.size());
    EXPECT_FALSE(result.ok()) << "expected a refusal, got a " << result.image.width << "x" << result.image.height
                              << " image";
    EXPECT_NE(result.error.find(test.expectedReason), std::string::npos)
        << "expected the reason to contain \"" << test.expectedReason << "\", got \"" << result.error << "\"";
    EXPECT_TRUE(result.image.pixels.empty());
    EXPECT_EQ(result.image.width, 0);
}

INSTANTIATE_TEST_SUITE_P(BrokenAndHostileFiles, PngRefusal, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(PngLimitsTest, MemoryLimitCoversThePixelsAndLibpng) {
    const Bytes file = tools::encodePng(gradientRgba9x9());
    for (std::size_t limit : {std::size_t(300), std::size_t(8) << 10}) {
        platform::PngLimits limits;
        limits.maxMemoryBytes = limit;
        const platform::PngResult result = platform::decodePng(file.data(), file.size(), limits);
        EXPECT_NE(result.error.find("too large"), std::string::npos)
            << "limit " << limit << " bytes: expected \"too large\", got \"" << result.error << "\"";
    }
    platform::PngLimits ample;
    ample.maxMemoryBytes = 1 << 20;
    EXPECT_TRUE(platform::decodePng(file.data(), file.size(), ample).ok());
}

TEST(PngLimitsTest, FileSizeAndDimensionLimitsAreTheCallers) {
    const Bytes file = tools::encodePng(gradientRgba9x9());
    platform::PngLimits small;
    small.maxFileBytes = 100;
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
    bool finished = false;  // exited by itself within the watchdog
    bool droppedPrivileges = true;
    std::string reason;  // "ok" or the error
};

constexpr int cannotDropPrivileges = 3;
constexpr unsigned watchdogSeconds = 5;

ChildLoad loadInChild(const std::string& path, bool asNobody) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(watchdogSeconds);
        if (asNobody && ::geteuid() == 0) {
            const gid_t nogroup = 65534;
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
                ::_exit(cannotDropPrivileges);
            }
        }
        const platform::PngResult result = platform::loadPng(path);
        const std::string reason = result.ok() ? "ok" : result.error;
        const ssize_t written = ::write(fds[1], reason.data(), reason.size());
        ::_exit(written == ssize_t(reason.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    ChildLoad load;
    char buffer[256];
    ssize_t count = 0;
    while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) load.reason.append(buffer, std::size_t(count));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    load.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    load.droppedPrivileges = !(WIFEXITED(status) && WEXITSTATUS(status) == cannotDropPrivileges);
    return load;
}

class PngFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "png_loader_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        // Other users may enter, so a child without root reaches the files.
        std::filesystem::permissions(directory, std::filesystem::perms(0755));
        path = (directory / "physimg.png").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    void write(const Bytes& bytes) {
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
    EXPECT_EQ(platform::loadPng((directory / "none" / "physimg.png").string()).error, "no such file");
}

TEST_F(PngFile, DirectoryIsNotOpened) {
    std::filesystem::create_directory(path);
    EXPECT_EQ(platform::loadPng(path).error, "not a regular file (a directory)");
}

TEST_F(PngFile, FifoIsNotWaitedOn) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const ChildLoad load = loadInChild(path, false);
    ASSERT_TRUE(load.finished) << "loading a FIFO blocked until the " << watchdogSeconds << " s watchdog";
    EXPECT_EQ(load.reason, "not a regular file (a FIFO)");
}

TEST_F(PngFile, UnreadableFile) {
    write(tools::encodePng(gradientRgba9x9()));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const ChildLoad load = loadInChild(path, true);
    if (!load.droppedPrivileges) GTEST_SKIP() << "cannot become user 65534 to lose root's access";
    ASSERT_TRUE(load.finished) << "the loading child did not finish";
    EXPECT_EQ(load.reason, "permission denied");
}

TEST_F(PngFile, FileLargerThanTheLimitIsNotRead) {
    write(Bytes(300, 0));
    platform::PngLimits limits;
    limits.maxFileBytes = 100;
    EXPECT_EQ(platform::loadPng(path, limits).error, "too large: 300 bytes, the limit is 100 bytes");
}

// The build draws physimg.png into bin/ beside tests/.
std::string builtPicturePath() {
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
        ASSERT_EQ(pixels[i + 3], 255) << "pixel " << i / 4 << " is not opaque";
    }
    // The frame is darker than the planks it holds.
    const auto brightness = [&](int x, int y) {
        const std::size_t at = std::size_t(y * 22 + x) * 4;
        return pixels[at] + pixels[at + 1] + pixels[at + 2];
    };
    EXPECT_LT(brightness(0, 11), brightness(15, 5));
}

}  // namespace
