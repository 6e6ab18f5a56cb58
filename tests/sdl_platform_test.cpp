// The SDL platform, headless: SDL's dummy video driver with the software
// renderer, whose picture is read back before it is shown.
#include "platform/sdl_platform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/font.h"
#include "platform/start.h"
#include "tools/png_writer.h"

namespace platform {

// Google Test finds this overload by argument-dependent lookup in namespace platform, so every
// failure message and PrintToString call shows a pixel as rgba(r, g, b, a). Each channel is cast
// to int so that it prints as a number and not as a character.
void PrintTo(const Rgba& pixel, std::ostream* out) {
    *out << "rgba(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << ")";
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Headless whatever the shell has set: the dummy video driver, and the
// software renderer, which pins one exact rasteriser for the pixel checks.
const bool Headless = [] {
    // Overwrite flag 1 replaces any value from the shell. The lambda runs while the program
    // starts, before any test constructs an SdlPlatform and so before SDL reads these variables.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // The dummy audio driver means no sound device is needed on the test machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

// Every named colour is fully opaque, but near compares only red, green and blue, so the 255
// serves exact == comparisons of read-back pixels.
constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Green{0, 255, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

// Many coordinates in the tests are picked to fit this 64 by 48 window: the far-line checks walk
// all 64 columns and the diagonal (d, d) for d below 48.
constexpr int WindowWidth = 64;
constexpr int WindowHeight = 48;

// Colours that went through 8-bit blending may be one step off.
::testing::AssertionResult near(const Rgba& got, const Rgba& expected, int tolerance = 1) {
    // Alpha is never compared, only the three colour channels. With the default tolerance 1, a got
    // value of 127 passes against 128 and 126 fails. Transformed and filtered images pass a wider
    // tolerance of 8.
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, expected.r) || off(got.g, expected.g) || off(got.b, expected.b)) {
        return ::testing::AssertionFailure()
               << "expected " << ::testing::PrintToString(expected) << ", got " << ::testing::PrintToString(got);
    }
    return ::testing::AssertionSuccess();
}

// Each test starts from a picture cleared to black, so any non-zero colour channel means something
// was drawn there, whatever its alpha.
bool lit(const Rgba& pixel) { return pixel.r != 0 || pixel.g != 0 || pixel.b != 0; }

// Ends the test program when a blocking call never returns, rather than
// leaving ctest to wait for its own time-out.
class Watchdog {
public:
    // The watching thread starts as soon as the constructor runs. It waits on the condition
    // variable for at most the limit. If done_ is still false when the limit passes, it reports
    // the label on stderr and aborts the whole process. The predicate form also covers a spurious
    // wake-up and a finish that comes before the thread begins to wait.
    explicit Watchdog(std::string what, std::chrono::milliseconds limit = 5s)
        : what_(std::move(what)), thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s still blocked after %lld ms\n", what_.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}
    // done_ is set under the mutex before notifying, so the watcher either sees it in its
    // predicate check or is woken by the notify; it cannot miss both. join then waits for the
    // watcher to return.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    // Declared last on purpose: members are initialised in declaration order, so the thread starts
    // only after the mutex, condition variable and flag it uses already exist.
    std::thread thread_;
};

void pushKey(SDL_Keycode key, bool down, bool repeat = false) {
    // Value-initialised, so every field not set below, the window id among them, is zero.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL marks auto-repeated key-downs with a non-zero repeat field; the key-hit tests rely on
    // the platform telling these apart from real presses.
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    // The scancode matches the keycode, so the platform sees a consistent event whichever of the
    // two fields it reads.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // SDL_PushEvent returns 1 when the event was queued. Because this is a void helper, a failed
    // ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushPress(SDL_Keycode key) {
    // A down and then an up: one hit, with the key left released afterwards.
    pushKey(key, true);
    pushKey(key, false);
}

void pushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // Only the subtype is set. Close and focus-lost events are told apart only by this field.
    event.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Pushes a key press from another thread after a delay: an event that is
// not a timer tick arriving while the program waits.
class LatePress {
public:
    LatePress(SDL_Keycode key, std::chrono::milliseconds delay)
        : thread_([key, delay] {
              // The sleep runs on its own thread while the main thread is blocked in waitTimer.
              // The press reaches SDL's queue from outside the waiting call, as real input would.
              std::this_thread::sleep_for(delay);
              pushPress(key);
          }) {}
    // Joining in the destructor keeps the thread from outliving the test. The press has always
    // been pushed by the time the LatePress goes out of scope.
    ~LatePress() { thread_.join(); }

private:
    std::thread thread_;
};

// A temporary folder of this process's own, removed when it ends: a run of
// the same test from another build folder may be writing pictures of the
// same names meanwhile, and a file rewritten while it is loaded is cut off.
struct PictureDir {
    // mkdtemp needs its template to end in six X characters, which it replaces in place.
    // path.data() hands it the string's own writable buffer.
    std::string path = ::testing::TempDir() + "sdl_platform_test-XXXXXX";
    PictureDir() {
        // If no folder can be made, the pictures fall back to the shared temporary folder itself.
        if (!mkdtemp(path.data())) path = ::testing::TempDir();
    }
    ~PictureDir() {
        // Only a folder this object created is removed. The shared temporary folder of the
        // fallback is never deleted.
        if (path != ::testing::TempDir()) std::filesystem::remove_all(path);
    }
};

// An 8-bit RGBA PNG in the process's temporary folder.
std::string writePicture(const std::string& name, int width, int height, const std::vector<Rgba>& pixels) {
    // A function-local static: created on the first picture written, shared by every later one in
    // the process, and removed when the program exits.
    static const PictureDir dir;
    std::vector<std::uint8_t> rgba;
    // Flattens the pixels row by row into four bytes each, so an 8 by 6 picture gives 192 bytes in
    // the order rgbaPicture is given them.
    for (const Rgba& pixel : pixels) rgba.insert(rgba.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    const std::string path = dir.path + "/" + name + ".png";
    tools::writePngFile(path, tools::rgbaPicture(width, height, rgba));
    return path;
}

class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every fixture test gets a fresh 64 by 48 window. The last argument is the refresh rate
        // that showFramePaced keeps to, as the paced-frames test shows with 20.
        const Result<Opened> opened = platform.openWindow(WindowWidth, WindowHeight, 0, 60);
        ASSERT_TRUE(opened.ok()) << opened.error;
        // Cleared to black, so lit and the Black checks mean "untouched by this test".
        platform.clear();
    }

    void fill(const Rgba& colour) {
        // Solid writes the colour whatever the current alpha, so the fill is exact. It leaves the
        // blend at Solid, so callers set their own blend afterwards.
        platform.setBlend(Solid);
        platform.setColor(colour.r, colour.g, colour.b);
        platform.drawRect(0, 0, WindowWidth, WindowHeight);
    }

    // Reads back the whole picture for a single pixel. At 64 by 48 the cost is small, but loops
    // over many pixels read the picture once and index it instead.
    Rgba pixel(int x, int y) { return platform.readPixels().at(x, y); }

    Image load(const std::string& name, int width, int height, const std::vector<Rgba>& pixels) {
        const Result<Image> image = platform.loadImage(writePicture(name, width, height, pixels));
        // EXPECT and not ASSERT, so a failed load is reported and the test goes on with an image
        // whose id is 0.
        EXPECT_TRUE(image.ok()) << image.error;
        EXPECT_NE(image.value.id, 0);
        return image.value;
    }

    // Constructed anew for each test, so blend, alpha, colour, rotation, scale and handle settings
    // never carry over between tests. The name becomes the window caption unless setAppTitle
    // changes it before the window opens.
    SdlPlatform platform{"sdl_platform_test"};
};

// --- Drawing state and primitives ---------------------------------------------

TEST_F(SdlPlatformTest, NewWindowDrawsWhiteOpaqueAndMasked) {
    // With nothing set yet, a rectangle comes out white and fully opaque: the starting colour and
    // alpha.
    platform.drawRect(2, 2, 3, 3);
    EXPECT_TRUE(near(pixel(3, 3), White));
    // Masked: below alpha 0.5 nothing at all is drawn.
    platform.setAlpha(0.49f);
    // Still masked by default, so an alpha just under one half leaves the picture black.
    platform.drawRect(10, 10, 3, 3);
    EXPECT_TRUE(near(pixel(11, 11), Black));
}

TEST_F(SdlPlatformTest, HalfTransparentBlueRectangleOverBlackCoversExactlyItsBox) {
    platform.setBlend(Alpha);
    platform.setColor(0, 0, 255);
    platform.setAlpha(0.5f);
    platform.drawRect(10, 10, 20, 20);
    const Pixels picture = platform.readPixels();
    // Half of 255 over black is 127.5, which rounds to 128 within the tolerance of one.
    EXPECT_TRUE(near(picture.at(15, 15), {0, 0, 128, 255}));
    EXPECT_TRUE(near(picture.at(10, 10), {0, 0, 128, 255}));
    // The rectangle covers columns and rows 10 to 29 inclusive: 10 plus 20 is the first pixel
    // outside, so columns 30 and 9 and row 30 must stay black.
    EXPECT_TRUE(near(picture.at(29, 29), {0, 0, 128, 255}));
    EXPECT_TRUE(near(picture.at(30, 29), Black));
    EXPECT_TRUE(near(picture.at(29, 30), Black));
    EXPECT_TRUE(near(picture.at(9, 10), Black));
}

// One blend mode applied to one colour at one alpha over a known background, with the colour it
// must give inside the rectangle.
struct BlendCase {
    const char* name;
    int blend;
    float alpha;
    Rgba background;
    Rgba colour;
    Rgba expected;
};

TEST_F(SdlPlatformTest, BlendModesCombineColourAlphaAndBackground) {
    // Worked numbers. Alpha at 0.25: red 200 × 0.75 = 150 and blue 200 × 0.25 = 50. Additive at
    // 0.5: red 100 + 0 = 100? No: red 100 + 200 × 0.5 = 200, and green 0 + 200 × 0.5 = 100.
    // Multiplying at 1: 200 × 128/255 ≈ 100, 100 × 255/255 = 100, 50 × 0 = 0. Multiplying at 0.5:
    // 200 × (0.5 + 0.5 × 128/255) ≈ 150, 100 stays, 50 × 0.5 = 25.
    const BlendCase cases[] = {
        {"masked at 0.5 is opaque", Masked, 0.5f, Red, Blue, Blue},
        {"masked at 0.49 draws nothing", Masked, 0.49f, Red, Blue, Red},
        {"solid ignores the alpha", Solid, 0.2f, Red, Blue, Blue},
        {"alpha blending weighs by alpha", Alpha, 0.25f, {200, 0, 0, 255}, {0, 0, 200, 255}, {150, 0, 50, 255}},
        {"additive adds", Additive, 1.0f, Red, Blue, {255, 0, 255, 255}},
        {"additive weighs by alpha", Additive, 0.5f, {100, 0, 0, 255}, {200, 200, 0, 255}, {200, 100, 0, 255}},
        {"multiplying multiplies", Multiply, 1.0f, {200, 100, 50, 255}, {128, 255, 0, 255}, {100, 100, 0, 255}},
        // dst * (1 - a + a * src): continuous in alpha, and white changes nothing.
        {"multiplying weighs by alpha", Multiply, 0.5f, {200, 100, 50, 255}, {128, 255, 0, 255}, {150, 100, 25, 255}},
        {"multiplying by white changes nothing", Multiply, 0.5f, {200, 100, 50, 255}, White, {200, 100, 50, 255}},
        {"multiplying at a low alpha changes little", Multiply, 0.01f, {200, 100, 50, 255}, White, {200, 100, 50, 255}},
    };
    for (const BlendCase& c : cases) {
        // Each case refills the background, so no earlier case shows through. fill leaves the
        // blend at Solid, so the case's own blend has to be set after it.
        fill(c.background);
        platform.setBlend(c.blend);
        platform.setAlpha(c.alpha);
        platform.setColor(c.colour.r, c.colour.g, c.colour.b);
        platform.drawRect(8, 8, 4, 4);
        EXPECT_TRUE(near(pixel(9, 9), c.expected)) << c.name;
        // Pixel (20, 20) lies well outside the 4 by 4 rectangle at (8, 8), so it must still hold
        // the background.
        EXPECT_TRUE(near(pixel(20, 20), c.background)) << c.name << ": outside the rectangle";
    }
}

TEST_F(SdlPlatformTest, TextDrawsTheFontsGlyphsFromItsTopLeftCorner) {
    const std::string text = "A#";
    int litPixels = 0;
    for (const char c : text) {
        // Counts the set bits of every glyph row. That total is the number of pixels the text must
        // light, and a font that lights none would make the check below pass without testing
        // anything.
        for (const std::uint8_t row : glyph(c)) litPixels += __builtin_popcount(row);
    }
    ASSERT_GT(litPixels, 0) << "the font draws nothing for \"" << text << "\": nothing to compare";

    platform.setColor(255, 255, 0);
    platform.drawText(5, 7, text);
    const Pixels picture = platform.readPixels();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& rows = glyph(text[i]);
        for (int y = 0; y < GlyphHeight; ++y) {
            for (int x = 0; x < GlyphWidth; ++x) {
                // The high bit 0x80 is a glyph's leftmost column. Each character starts GlyphWidth
                // pixels to the right of the one before, from the text's top-left corner at (5,
                // 7).
                const bool expected = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
                const Rgba got = picture.at(5 + static_cast<int>(i) * GlyphWidth + x, 7 + y);
                EXPECT_TRUE(near(got, expected ? Rgba{255, 255, 0, 255} : Black))
                    << "'" << text[i] << "' at glyph pixel (" << x << ", " << y << ")";
            }
        }
    }
    int litOnScreen = 0;
    for (const Rgba& p : picture.pixels) litOnScreen += lit(p) ? 1 : 0;
    // The number of lit pixels on screen equals the number of glyph bits, so nothing was drawn
    // outside the glyphs' cells, such as a background box behind them.
    EXPECT_EQ(litOnScreen, litPixels) << "pixels lit outside the glyphs' cells";
}

TEST_F(SdlPlatformTest, LinesDrawBothEndsAndEveryPixelOnce) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        int lastX, lastY;    // the last pixel
        int pastX, pastY;    // the next pixel along, not drawn
        int expectedPixels;  // pixels of the whole line
    };
    // Both ends are drawn: 10 to 20 lights 11 pixels and 20 to 12 lights 9. The pixel one step
    // past the last, in the line's own direction, stays black.
    const Case cases[] = {
        {"rightwards", 10, 10, 20, 10, 20, 10, 21, 10, 11},
        {"leftwards", 20, 20, 12, 20, 12, 20, 11, 20, 9},
        {"downwards", 5, 30, 5, 40, 5, 40, 5, 41, 11},
        {"diagonal", 30, 5, 40, 15, 40, 15, 41, 16, 11},
    };
    platform.setBlend(Alpha);
    // At half alpha over black, a pixel drawn once comes out near 128, while one drawn twice would
    // reach about 191. That makes a pixel covered twice stand out.
    platform.setAlpha(0.5f);
    for (const Case& c : cases) {
        // Cleared before each case, so only the current line's pixels are counted.
        platform.clear();
        platform.drawLine(c.x1, c.y1, c.x2, c.y2);
        const Pixels picture = platform.readPixels();
        EXPECT_TRUE(near(picture.at(static_cast<int>(c.x1), static_cast<int>(c.y1)), {128, 128, 128, 255}))
            << c.name << ": first pixel";
        EXPECT_TRUE(near(picture.at(c.lastX, c.lastY), {128, 128, 128, 255})) << c.name << ": last pixel";
        EXPECT_TRUE(near(picture.at(c.pastX, c.pastY), Black)) << c.name << ": beyond the last pixel";
        // Drawn twice, a half-transparent pixel would come out brighter.
        int drawn = 0;
        for (const Rgba& p : picture.pixels) {
            if (!lit(p)) continue;
            ++drawn;
            // Any lit pixel far from 128 must have been blended more than once.
            EXPECT_TRUE(near(p, {128, 128, 128, 255})) << c.name << ": a pixel drawn more than once";
        }
        EXPECT_EQ(drawn, c.expectedPixels) << c.name;
    }
}

TEST_F(SdlPlatformTest, OvalFillsItsBoxTouchingTheMiddleOfEachSide) {
    // A box of 30 by 16 at (10, 20): columns 10 to 39, rows 20 to 35.
    platform.drawOval(10, 20, 30, 16);
    const Pixels picture = platform.readPixels();
    for (int y = 0; y < WindowHeight; ++y) {
        for (int x = 0; x < WindowWidth; ++x) {
            const bool inBox = x >= 10 && x <= 39 && y >= 20 && y <= 35;
            if (!inBox) {
                EXPECT_FALSE(lit(picture.at(x, y))) << "outside the box at (" << x << ", " << y << ")";
            }
            // The box is symmetric about its centre, and so are its pixels.
            EXPECT_EQ(lit(picture.at(x, y)), inBox && lit(picture.at(49 - x, 55 - y)))
                << "asymmetric at (" << x << ", " << y << ")";
        }
    }
    // With 16 rows, the middle falls between rows 27 and 28, so both must reach the side columns
    // 10 and 39. Likewise columns 24 and 25 must reach the top and bottom rows.
    for (const int row : {27, 28}) {
        EXPECT_TRUE(lit(picture.at(10, row))) << "left end of middle row " << row;
        EXPECT_TRUE(lit(picture.at(39, row))) << "right end of middle row " << row;
    }
    for (const int column : {24, 25}) {
        EXPECT_TRUE(lit(picture.at(column, 20))) << "top of middle column " << column;
        EXPECT_TRUE(lit(picture.at(column, 35))) << "bottom of middle column " << column;
    }
    // An oval that touches the middle of each side leaves the box's corners empty.
    EXPECT_FALSE(lit(picture.at(10, 20))) << "corner of the box";
    EXPECT_FALSE(lit(picture.at(39, 35))) << "corner of the box";
}

TEST_F(SdlPlatformTest, TransparentPrimitivesLeaveThePictureUnchanged) {
    // A coloured background and a red rectangle give a picture in which any change, even a slight
    // blend, would show.
    fill({40, 80, 120, 255});
    platform.setColor(200, 10, 10);
    platform.drawRect(5, 5, 30, 20);
    const Pixels before = platform.readPixels();
    // Solid is left out because it ignores the alpha, and masked drawing at alpha 0 draws nothing
    // in any case. These are the three modes in which alpha 0 has to mean "no change".
    for (const int blend : {Alpha, Additive, Multiply}) {
        platform.setBlend(blend);
        platform.setAlpha(0.0f);
        platform.setColor(255, 255, 255);
        platform.drawRect(0, 0, 40, 40);
        platform.drawOval(3, 3, 20, 20);
        platform.drawLine(0, 0, 50, 40);
        platform.drawText(1, 1, "Alpha 0");
        // Exact equality, not near: at alpha 0 not a single channel may move by even one step.
        EXPECT_EQ(platform.readPixels().pixels, before.pixels) << "blend " << blend;
    }
}

TEST_F(SdlPlatformTest, RotationAndScaleLeavePrimitivesUpright) {
    platform.setRotation(45.0f);
    platform.setScale(3.0f, 2.0f);
    // Rotation and scale apply to images only. The rectangle stays 4 by 4 upright at (10, 10), 16
    // pixels in all, from (10, 10) to (13, 13).
    platform.drawRect(10, 10, 4, 4);
    int drawn = 0;
    const Pixels picture = platform.readPixels();
    for (const Rgba& p : picture.pixels) drawn += lit(p) ? 1 : 0;
    EXPECT_EQ(drawn, 16);
    EXPECT_TRUE(near(picture.at(10, 10), White));
    EXPECT_TRUE(near(picture.at(13, 13), White));
}

// The pixels of a picture that are not black, as rows of '#' and '.'.
std::string litMap(const Pixels& picture, int left, int top, int width, int height) {
    std::string map;
    for (int y = top; y < top + height; ++y) {
        // One character per pixel and a newline after each row, so a failing case prints a small
        // picture of the difference.
        for (int x = left; x < left + width; ++x) map += lit(picture.at(x, y)) ? '#' : '.';
        map += '\n';
    }
    return map;
}

TEST_F(SdlPlatformTest, PrimitivesAndTextKeepToOnePixelGrid) {
    // A point lies in the pixel (floor x, floor y); a shape covers the
    // pixels whose centres lie inside it; a line lights its ends' pixels.
    struct Case {
        const char* name;
        std::function<void(Platform&)> draw;
        // Worked case: the rectangle from (1.2, 1.0), 3.9 by 2.9, spans x 1.2 to 5.1 and y 1.0 to
        // 3.9. It holds the centres 1.5 to 4.5 across and 1.5 to 3.5 down, so columns 1 to 4 and
        // rows 1 to 3. At negative size the box from (4.4, 3.6) runs back to (2.4, 1.1) and holds
        // columns 2 and 3, rows 1 to 3.
        std::string map;  // of columns 0 to 5, rows 0 to 4
    };
    const std::vector<Case> cases = {
        {"a rectangle at fractional places", [](Platform& gfx) { gfx.drawRect(1.2f, 1.0f, 3.9f, 2.9f); },
         "......\n.####.\n.####.\n.####.\n......\n"},
        {"a rectangle of negative size", [](Platform& gfx) { gfx.drawRect(4.4f, 3.6f, -2.0f, -2.5f); },
         "......\n..##..\n..##..\n..##..\n......\n"},
        {"a line up a column towards the top", [](Platform& gfx) { gfx.drawLine(2.0f, 3.2f, 2.0f, 1.9f); },
         "......\n..#...\n..#...\n..#...\n......\n"},
        {"a line along a row, leftwards", [](Platform& gfx) { gfx.drawLine(4.99f, 2.5f, 0.5f, 2.0f); },
         "......\n......\n#####.\n......\n......\n"},
        {"a slanted line", [](Platform& gfx) { gfx.drawLine(0.7f, 0.2f, 5.3f, 3.9f); },
         "#.....\n.##...\n...##.\n.....#\n......\n"},
        // Ends left of or above the window, as sticks of boxes falling in
        // have: flooring, not truncation towards zero, puts them in pixel -1
        // or beyond, which moves every pixel of a slanted line.
        {"a line down the column left of the window", [](Platform& gfx) { gfx.drawLine(-0.5f, 0.5f, -0.5f, 3.5f); },
         "......\n......\n......\n......\n......\n"},
        {"a line along the row above the window", [](Platform& gfx) { gfx.drawLine(5.5f, -0.5f, 0.5f, -0.5f); },
         "......\n......\n......\n......\n......\n"},
        {"a slanted line in from the left", [](Platform& gfx) { gfx.drawLine(-0.5f, 3.5f, 5.5f, 0.5f); },
         "....##\n..##..\n##....\n......\n......\n"},
        {"a slanted line in from above", [](Platform& gfx) { gfx.drawLine(0.5f, -3.25f, 3.5f, 4.5f); },
         "..#...\n..#...\n..#...\n...#..\n...#..\n"},
        {"a slanted line out past the top left corner", [](Platform& gfx) { gfx.drawLine(5.5f, 2.5f, -3.25f, -0.5f); },
         "#.....\n.###..\n....##\n......\n......\n"},
        {"an oval", [](Platform& gfx) { gfx.drawOval(0.6f, 0.4f, 4.0f, 4.0f); },
         "..#...\n.###..\n.####.\n.###..\n......\n"},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so each map shows only that case's drawing.
        platform.clear();
        c.draw(platform);
        EXPECT_EQ(litMap(platform.readPixels(), 0, 0, 6, 5), c.map) << c.name;
    }

    // A line's end at (10, 20.75) and (10, 40.25): rows 20 to 40.
    platform.clear();
    // floor(20.75) is 20 and floor(40.25) is 40, so the line lights rows 20 to 40 of column 10 and
    // no more.
    platform.drawLine(10.0f, 20.75f, 10.0f, 40.25f);
    const Pixels line = platform.readPixels();
    EXPECT_TRUE(lit(line.at(10, 20)) && lit(line.at(10, 40))) << "the ends' pixels";
    EXPECT_FALSE(lit(line.at(10, 19)) || lit(line.at(10, 41))) << "beyond the ends";

    // Text at a fractional place: each glyph pixel covers the one pixel
    // whose centre it holds, so the text starts at (3, 6) here.
    platform.clear();
    // Glyph pixel (0, 0) covers 3.49 to 4.49 across and 5.51 to 6.51 down. The only pixel centre
    // it holds is (3.5, 6.5), so the glyph starts at pixel (3, 6).
    platform.drawText(3.49f, 5.51f, "#");
    const Pixels text = platform.readPixels();
    const Glyph& rows = glyph('#');
    for (int y = 0; y < GlyphHeight; ++y) {
        for (int x = 0; x < GlyphWidth; ++x) {
            const bool expected = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            ASSERT_EQ(lit(text.at(3 + x, 6 + y)), expected) << "glyph pixel (" << x << ", " << y << ")";
        }
    }
}

TEST_F(SdlPlatformTest, SlantedLinesAreContinuousFromEndToEndAndFarEndsAreBroughtIn) {
    // Fixed seeds make the hundred lines the same on every run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.0f, 47.99f);
    for (int i = 0; i < 100; ++i) {
        // Values up to 47.99 × 1.3, about 62.4, keep x inside the 64 columns, just as y stays
        // inside the 48 rows.
        const float x1 = across(random) * 1.3f;
        const float y1 = across(random);
        const float x2 = across(random) * 1.3f;
        const float y2 = across(random);
        platform.clear();
        platform.drawLine(x1, y1, x2, y2);
        const Pixels picture = platform.readPixels();
        const int fromX = static_cast<int>(std::floor(x1));
        const int fromY = static_cast<int>(std::floor(y1));
        const int toX = static_cast<int>(std::floor(x2));
        const int toY = static_cast<int>(std::floor(y2));
        ASSERT_TRUE(lit(picture.at(fromX, fromY)) && lit(picture.at(toX, toY)))
            << "the ends' pixels of (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
        // One pixel a step along the longer axis, each touching the last.
        int count = 0;
        for (const Rgba& p : picture.pixels) count += lit(p) ? 1 : 0;
        // One pixel for each whole step along the longer axis, ends included. From pixel (3, 4) to
        // (10, 6), for example, there are 8 pixels. Any more would mean some pixel was doubled or
        // a stray was lit.
        ASSERT_EQ(count, std::max(std::abs(toX - fromX), std::abs(toY - fromY)) + 1)
            << "(" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
        for (int y = 0; y < WindowHeight; ++y) {
            for (int x = 0; x < WindowWidth; ++x) {
                // The far end is skipped as a start: every other lit pixel must have a lit pixel
                // among its eight neighbours, so the line has no gap.
                if (!lit(picture.at(x, y)) || (x == toX && y == toY)) continue;
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < WindowWidth && ny < WindowHeight) {
                            neighbours += lit(picture.at(nx, ny)) ? 1 : 0;
                        }
                    }
                }
                ASSERT_GE(neighbours, 1) << "a gap after (" << x << ", " << y << ")";
            }
        }
    }

    // Ends far beyond the window: the part inside is drawn, at once.
    const Watchdog watchdog("lines with far ends");
    platform.clear();
    // floor(10.5) is 10, so the part inside the window is all 64 columns of row 10.
    platform.drawLine(-1e30f, 10.5f, 1e30f, 10.5f);
    // This line runs along y = x, so within the window it must light (d, d) for every row d.
    platform.drawLine(-1e9f, -1e9f, 1e9f, 1e9f);
    const Pixels far = platform.readPixels();
    for (int x = 0; x < WindowWidth; ++x) ASSERT_TRUE(lit(far.at(x, 10))) << "row 10 at column " << x;
    for (int d = 0; d < WindowHeight; ++d) ASSERT_TRUE(lit(far.at(d, d))) << "the diagonal at " << d;
}

TEST_F(SdlPlatformTest, MultiplyingWeighsTheColourByAlphaForEveryKindOfDrawing) {
    // Two 4 by 4 greens: one opaque, and one with alpha 128, about half, so its own alpha does
    // what the global alpha does in the other cases.
    const Image image = load("multiplied", 4, 4, std::vector<Rgba>(16, {128, 255, 0, 255}));
    const Image halfAlpha = load("multiplied-half", 4, 4, std::vector<Rgba>(16, {128, 255, 0, 128}));
    const Rgba background{200, 100, 50, 255};
    // Per channel: 200 × (0.5 + 0.5 × 128/255) ≈ 150, 100 × (0.5 + 0.5 × 1) = 100, and 50 × 0.5 =
    // 25.
    const Rgba expected{150, 100, 25, 255};  // background * (1 - a + a * (128, 255, 0)) at a = 0.5
    const Rgba green{128, 255, 0, 255};
    struct Case {
        const char* name;
        Rgba colour;
        std::function<void(Platform&)> draw;  // multiplying, at alpha 0.5
    };
    const std::vector<Case> cases = {
        {"rectangle", green, [](Platform& gfx) { gfx.drawRect(6, 6, 5, 5); }},
        {"line", green, [](Platform& gfx) { gfx.drawLine(2, 2, 14, 14); }},
        {"oval", green, [](Platform& gfx) { gfx.drawOval(4, 4, 9, 9); }},
        {"text", green, [](Platform& gfx) { gfx.drawText(5, 0, "#"); }},
        {"picture", White, [&image](Platform& gfx) { gfx.drawImage(image, 6, 6, 0); }},
        {"picture, turned", White,
         [&image](Platform& gfx) {
             gfx.setRotation(20.0f);
             gfx.drawImage(image, 7, 7, 0);
         }},
        {"picture weighed by its own alpha", White,
         [&halfAlpha](Platform& gfx) {
             // The global alpha goes back to 1, so only the picture's own alpha of about a half
             // weighs the colour and the expected value is the same.
             gfx.setAlpha(1.0f);
             gfx.drawImage(halfAlpha, 6, 6, 0);
         }},
    };
    for (const Case& c : cases) {
        fill(background);
        platform.setBlend(Multiply);
        platform.setAlpha(0.5f);
        platform.setColor(c.colour.r, c.colour.g, c.colour.b);
        // Reset on every case because the turned case sets 20 degrees inside its draw and would
        // otherwise turn every case after it.
        platform.setRotation(0.0f);
        c.draw(platform);
        // Wherever the drawing changed the background, it gave the colour expected.
        int changed = 0;
        for (const Rgba& p : platform.readPixels().pixels) {
            // Only pixels the drawing touched are checked. Each of them must be near the expected
            // blend, and at least one must have changed, so the case cannot pass by drawing
            // nothing.
            if (p == background) continue;
            ++changed;
            ASSERT_TRUE(near(p, expected)) << c.name;
        }
        EXPECT_GT(changed, 0) << c.name << ": drew nothing";
    }
}

// --- Images --------------------------------------------------------------------

// 8 by 6, green, with a red 2 by 2 block in its top-left corner.
std::vector<Rgba> markedPicture() {
    // Row-major in an 8-wide picture: indices 0, 1, 8 and 9 are pixels (0, 0), (1, 0), (0, 1) and
    // (1, 1), a 2 by 2 block in the top-left corner.
    std::vector<Rgba> pixels(8 * 6, Green);
    for (const int at : {0, 1, 8, 9}) pixels[static_cast<std::size_t>(at)] = Red;
    return pixels;
}

TEST_F(SdlPlatformTest, ImageTurnsClockwiseAboutItsCentreHandle) {
    // Centring puts the handle at the picture's middle, (4, 3) for 8 by 6, so the picture turns
    // about the point it is drawn at.
    platform.setAutoMidHandle(true);
    const Image image = load("marked", 8, 6, markedPicture());
    platform.setBlend(Alpha);
    platform.setRotation(90.0f);
    platform.drawImage(image, 30, 20, 0);
    // Turned a quarter clockwise about (30, 20), the picture stands 6 wide
    // and 8 high, over columns 27 to 32 and rows 16 to 23, and its top-left
    // corner has gone to the top right.
    const Pixels picture = platform.readPixels();
    // Rotation and filtering may shift edge colours, so the corners are checked with a tolerance
    // of 8.
    EXPECT_TRUE(near(picture.at(32, 16), Red, 8)) << "the marked corner, turned";
    EXPECT_TRUE(near(picture.at(27, 16), Green, 8)) << "the bottom-left corner, turned to the top left";
    EXPECT_TRUE(near(picture.at(27, 23), Green, 8)) << "the bottom-right corner, turned to the bottom left";
    EXPECT_TRUE(near(picture.at(32, 23), Green, 8)) << "the top-right corner, turned to the bottom right";
    EXPECT_TRUE(near(picture.at(26, 20), Black)) << "left of the turned picture";
    EXPECT_TRUE(near(picture.at(33, 20), Black)) << "right of the turned picture";
    EXPECT_TRUE(near(picture.at(30, 15), Black)) << "above the turned picture";
    EXPECT_TRUE(near(picture.at(30, 24), Black)) << "below the turned picture";
}

TEST_F(SdlPlatformTest, ImageHandleIsItsTopLeftCornerUnlessCentringIsOn) {
    // No setAutoMidHandle here, and each test has a fresh platform, so the handle is the top-left
    // corner. The picture covers columns 20 to 27 and rows 10 to 15.
    const Image image = load("corner", 8, 6, markedPicture());
    platform.setBlend(Alpha);
    platform.drawImage(image, 20, 10, 0);
    EXPECT_TRUE(near(pixel(20, 10), Red));
    EXPECT_TRUE(near(pixel(27, 15), Green));
    EXPECT_TRUE(near(pixel(19, 10), Black));
    EXPECT_TRUE(near(pixel(28, 15), Black));
}

TEST_F(SdlPlatformTest, UprightImageAtAFractionalPlaceIsCopiedOntoThePixelsWhoseCentresItsBoxHolds) {
    const Image image = load("fractional", 8, 6, markedPicture());
    platform.setBlend(Alpha);
    platform.drawImage(image, 20.6f, 10.4f, 0);
    // The box from (20.6, 10.4) to (28.6, 16.4): columns 21 to 28, rows 10
    // to 15, each pixel one of the picture's.
    const Pixels picture = platform.readPixels();
    // Exact equality: drawn upright at scale 1, each pixel must be a plain copy with no filtering
    // mix. The red block lands on columns 21 and 22, rows 10 and 11.
    EXPECT_EQ(picture.at(21, 10), Red);
    EXPECT_EQ(picture.at(22, 11), Red);
    EXPECT_EQ(picture.at(23, 10), Green);
    EXPECT_EQ(picture.at(28, 15), Green);
    EXPECT_EQ(picture.at(20, 10), Black);
    EXPECT_EQ(picture.at(29, 15), Black);
    EXPECT_EQ(picture.at(21, 9), Black);
    EXPECT_EQ(picture.at(28, 16), Black);
}

TEST_F(SdlPlatformTest, ImageScalesAboutItsHandleAndMirrorsAtNegativeScale) {
    platform.setAutoMidHandle(true);
    const Image image = load("scaled", 8, 6, markedPicture());
    platform.setBlend(Alpha);
    platform.setScale(2.0f, 3.0f);
    // Scaled 2 by 3, the 8 by 6 picture becomes 16 by 18. About its centre handle at (32, 24) that
    // is columns 32 − 8 to 32 + 7 and rows 24 − 9 to 24 + 8.
    platform.drawImage(image, 32, 24, 0);
    // 16 by 18 about (32, 24): columns 24 to 39, rows 15 to 32.
    Pixels picture = platform.readPixels();
    EXPECT_TRUE(near(picture.at(24, 15), Red, 8));
    EXPECT_TRUE(near(picture.at(39, 32), Green, 8));
    EXPECT_TRUE(near(picture.at(23, 24), Black));
    EXPECT_TRUE(near(picture.at(40, 24), Black));
    EXPECT_TRUE(near(picture.at(32, 14), Black));
    EXPECT_TRUE(near(picture.at(32, 33), Black));

    platform.clear();
    platform.setScale(-1.0f, 1.0f);
    // At −1 across, the picture keeps its 8 columns, 28 to 35, about x 32, but its left edge, with
    // the red mark, goes to the right. Row 21 is its top row, 24 − 3.
    platform.drawImage(image, 32, 24, 0);
    // Mirrored about the handle: columns 28 to 35, the mark at the top right.
    picture = platform.readPixels();
    EXPECT_TRUE(near(picture.at(35, 21), Red, 8));
    EXPECT_TRUE(near(picture.at(28, 21), Green, 8));
    EXPECT_TRUE(near(picture.at(27, 21), Black));
    EXPECT_TRUE(near(picture.at(36, 21), Black));
}

TEST_F(SdlPlatformTest, ImageIsTintedByColourAndAlpha) {
    const Image image = load("white", 4, 4, std::vector<Rgba>(16, White));
    platform.setBlend(Alpha);
    platform.setColor(255, 128, 0);
    // A white picture times the colour (255, 128, 0) gives exactly that colour at full alpha.
    platform.drawImage(image, 4, 4, 0);
    EXPECT_TRUE(near(pixel(5, 5), {255, 128, 0, 255}));

    platform.setAlpha(0.5f);
    platform.drawImage(image, 20, 4, 0);
    // At half alpha over black, each channel halves: (128, 64, 0).
    EXPECT_TRUE(near(pixel(21, 5), {128, 64, 0, 255}));
}

TEST_F(SdlPlatformTest, MaskedImageShowsOnlyItsMostlyOpaquePixelsAndThoseOpaque) {
    // Side by side: blue at alpha 200, 128 and 100 of 255.
    const Image image = load("alphas", 3, 1, {{0, 0, 255, 200}, {0, 0, 255, 128}, {0, 0, 255, 100}});
    fill(Red);
    platform.setBlend(Masked);
    platform.setColor(255, 255, 255);
    platform.drawImage(image, 10, 10, 0);
    EXPECT_TRUE(near(pixel(10, 10), Blue)) << "alpha 200: opaque";
    EXPECT_TRUE(near(pixel(11, 10), Blue)) << "alpha 128, just over half: opaque";
    EXPECT_TRUE(near(pixel(12, 10), Red)) << "alpha 100: not drawn";

    // The global alpha of 0.4 times any pixel alpha stays below half, so every pixel is left out.
    platform.setAlpha(0.4f);
    platform.drawImage(image, 10, 20, 0);
    EXPECT_TRUE(near(pixel(10, 20), Red)) << "masked at alpha 0.4 draws nothing";
}

TEST_F(SdlPlatformTest, MaskedImageIsAllOrNothingAtEveryPixelTurnedScaledOrAtHalfPixels) {
    const Rgba colour{0, 200, 100, 255};
    const Image image = load("masked-square", 16, 16, std::vector<Rgba>(16 * 16, colour));
    struct Case {
        const char* name;
        float x, y, rotation, scale;
    };
    const Case cases[] = {
        {"turned 30 degrees", 24.0f, 20.0f, 30.0f, 1.0f},
        {"scaled 1.5", 12.0f, 9.0f, 0.0f, 1.5f},
        {"at a half-pixel place", 20.5f, 14.5f, 0.0f, 1.0f},
        {"turned, scaled and at a half-pixel place", 30.5f, 23.5f, -47.0f, 1.3f},
    };
    for (const Case& c : cases) {
        fill(Red);
        platform.setBlend(Masked);
        platform.setColor(255, 255, 255);
        platform.setRotation(c.rotation);
        platform.setScale(c.scale, c.scale);
        // Each case sets its own rotation and scale and the draw comes after them. The case before
        // does not reach it, since both are set again each time.
        platform.drawImage(image, c.x, c.y, 0);
        // The pixels whose centres fall on the turned and scaled square.
        const double angle = c.rotation * std::numbers::pi / 180.0;
        int inside = 0;
        for (int y = 0; y < WindowHeight; ++y) {
            for (int x = 0; x < WindowWidth; ++x) {
                const double dx = x + 0.5 - c.x;
                const double dy = y + 0.5 - c.y;
                const double u = (std::cos(angle) * dx + std::sin(angle) * dy) / c.scale;
                const double v = (-std::sin(angle) * dx + std::cos(angle) * dy) / c.scale;
                inside += u >= 0 && u < 16 && v >= 0 && v < 16 ? 1 : 0;
            }
        }
        int drawn = 0;
        for (const Rgba& p : platform.readPixels().pixels) {
            // A masked image must be all or nothing: no pixel may be a blend of red and the
            // picture's colour, even at turned or scaled edges.
            ASSERT_TRUE(p == Red || p == colour) << c.name << ": a pixel half drawn, " << ::testing::PrintToString(p);
            drawn += p == colour ? 1 : 0;
        }
        // The drawn count equals the number of pixel centres inside the transformed square, so the
        // masked square covers exactly the pixels whose centres it holds.
        EXPECT_EQ(drawn, inside) << c.name;
    }
}

TEST_F(SdlPlatformTest, MaskedImageIsDrawnWhereItsFilteredAlphaTimesTheAlphaIsAtLeastHalf) {
    // Opaque on the left, clear on the right: stretched eight times, its
    // filtered alpha falls from 1 to 0 over columns 14 to 22.
    const Image image = load("masked-ramp", 2, 1, {Blue, {0, 0, 255, 0}});
    // Each pair is a global alpha and the number of blue columns it must give along row 12. At
    // alpha 1, columns 10 to 17 pass the half threshold, 8 of them. At 0.5 the filtered alpha must
    // be a full 1, which holds only on columns 10 to 13, 4 of them.
    const std::pair<float, int> cases[] = {{1.0f, 8}, {0.8f, 7}, {0.6f, 5}, {0.5f, 4}};
    for (const auto& [alpha, columns] : cases) {
        platform.clear();
        platform.setBlend(Masked);
        platform.setAlpha(alpha);
        // The 2 by 1 ramp becomes 16 by 8 at (10, 10), so row 12 crosses it and columns 10 to 25
        // are under it.
        platform.setScale(8.0f, 8.0f);
        platform.drawImage(image, 10.0f, 10.0f, 0);
        const Pixels picture = platform.readPixels();
        int drawn = 0;
        for (int x = 0; x < WindowWidth; ++x) drawn += picture.at(x, 12) == Blue ? 1 : 0;
        EXPECT_EQ(drawn, columns) << "at alpha " << alpha;
        // The leftmost column is fully opaque, so it must be drawn at every alpha tried, down to
        // 0.5.
        EXPECT_EQ(picture.at(10, 12), Blue) << "at alpha " << alpha;
    }
}

TEST_F(SdlPlatformTest, DrawingNoImageOrAnUnknownOneDrawsNothing) {
    // One real image is loaded, so the image table is not empty and the other ids do not fail
    // merely because nothing was ever loaded.
    load("known", 4, 4, std::vector<Rgba>(16, White));
    // A default Image, which has id 0 the way a failed load does, and ids picked at random. None
    // of them may draw anything.
    platform.drawImage(Image{}, 0, 0, 0);
    platform.drawImage(Image{2}, 0, 0, 0);
    platform.drawImage(Image{-1}, 0, 0, 0);
    for (const Rgba& p : platform.readPixels().pixels) ASSERT_FALSE(lit(p)) << ::testing::PrintToString(p);
}

TEST_F(SdlPlatformTest, MissingImageFileIsAnErrorNamingIt) {
    const std::string path = ::testing::TempDir() + "sdl_platform_test_no_such_picture.png";
    const Result<Image> image = platform.loadImage(path);
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(image.value.id, 0);
    // rfind with start position 0 can only match at the very beginning, so this is a starts-with
    // test: the error must open with the path and then ": ".
    EXPECT_EQ(image.error.rfind(path + ": ", 0), 0u) << image.error;
}

TEST(SdlPlatformWithoutWindowTest, LoadingAnImageBeforeTheWindowOpensIsAnError) {
    // No openWindow call, so the platform has no renderer for a picture to be loaded into.
    SdlPlatform platform("sdl_platform_test");
    const std::string path = writePicture("early", 2, 2, std::vector<Rgba>(4, White));
    const Result<Image> image = platform.loadImage(path);
    EXPECT_FALSE(image.ok());
    EXPECT_EQ(image.value.id, 0);
    // Here the path only has to appear somewhere in the error, not at its start.
    EXPECT_NE(image.error.find(path), std::string::npos) << image.error;
    platform.drawImage(image.value, 0, 0, 0);  // and drawing without a window is harmless
}

// --- The lean draw path ----------------------------------------------------------

// Equal byte for byte, or where and how the lean picture differs.
::testing::AssertionResult samePicture(const Pixels& lean, const Pixels& alone) {
    // Pictures of different sizes are reported at once. The pixel-by-pixel comparison below needs
    // both to have the same width.
    if (lean.width != alone.width || lean.height != alone.height) {
        return ::testing::AssertionFailure() << "lean picture " << lean.width << "x" << lean.height
                                             << ", each primitive alone " << alone.width << "x" << alone.height;
    }
    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < lean.pixels.size(); ++i) {
        if (lean.pixels[i] == alone.pixels[i]) continue;
        // differing++ == 0 is true only at the first difference, so first keeps the earliest index
        // while the count goes on.
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    // Back from a row-major index to a place: in a 64-wide picture, index 130 is (2, 2).
    const int x = static_cast<int>(first) % lean.width;
    const int y = static_cast<int>(first) / lean.width;
    return ::testing::AssertionFailure() << differing << " pixels differ; the first, at (" << x << ", " << y
                                         << "), is " << ::testing::PrintToString(lean.at(x, y))
                                         << " drawn the lean way, " << ::testing::PrintToString(alone.at(x, y))
                                         << " with each primitive drawn alone";
}

struct DrawingCase {
    const char* name;
    // The draw functions change blend, alpha and colour freely. expectSamePictures sets all three
    // back before each drawing.
    std::function<void(Platform&)> draw;  // on black, in the state a new window starts with
};

// Each case drawn the lean way and with each primitive sent to SDL alone,
// which is how the window drew before batching and skipping.
class LeanDrawingTest : public SdlPlatformTest {
protected:
    void expectSamePictures(const std::vector<DrawingCase>& cases) {
        for (const DrawingCase& c : cases) {
            Pixels pictures[2];
            for (const bool lean : {true, false}) {
                // The same drawing is done twice, lean first and then with each primitive alone.
                // The colour, alpha, blend and clear below make both start from the same state.
                platform.setLeanDrawing(lean);
                platform.setColor(255, 255, 255);
                platform.setAlpha(1.0f);
                platform.setBlend(Masked);
                platform.clear();
                c.draw(platform);
                // pictures[0] holds the lean result and pictures[1] the reference.
                pictures[lean ? 0 : 1] = platform.readPixels();
            }
            int litPixels = 0;
            for (const Rgba& p : pictures[1].pixels) litPixels += lit(p) ? 1 : 0;
            // An empty reference would make both pictures black and equal, so each case must light
            // something.
            EXPECT_GT(litPixels, 0) << c.name << ": drew nothing, so compares nothing";
            EXPECT_TRUE(samePicture(pictures[0], pictures[1])) << c.name;
        }
    }

    // Opaque white lines of the triangle's shape: two slanted, one along a row.
    static void drawTriangle(Platform& gfx) {
        gfx.drawLine(2, 40, 31, 25);
        gfx.drawLine(61, 40, 31, 25);
        gfx.drawLine(2, 40, 61, 40);
    }
};

TEST_F(LeanDrawingTest, RepeatedLinesGiveThePictureOfEveryLineDrawn) {
    const Image picture = load("lean", 8, 6, markedPicture());
    const std::vector<DrawingCase> cases = {
        {"the segment pass: three opaque lines over and over, invisible discs between",
         [](Platform& gfx) {
             gfx.setBlend(Alpha);
             // Five rounds of the same opaque triangle, each after an invisible disc. Repeats and
             // invisible shapes in between must not change the picture.
             for (int point = 0; point < 5; ++point) {
                 gfx.setAlpha(0.0f);
                 gfx.drawOval(10, 10, 30, 30);
                 gfx.setAlpha(1.0f);
                 drawTriangle(gfx);
             }
         }},
        {"a translucent line drawn twice blends twice",
         [](Platform& gfx) {
             gfx.setBlend(Alpha);
             gfx.setAlpha(0.5f);
             // Drawn twice at alpha 0.5, the line blends twice. The lean picture must keep the
             // second draw and not treat it as a repeat that changes nothing.
             gfx.drawLine(0, 5, 63, 20);
             gfx.drawLine(0, 5, 63, 20);
             gfx.setAlpha(0.99f);  // 252 of 255: still translucent
             gfx.drawLine(0, 30, 63, 9);
             gfx.drawLine(0, 30, 63, 9);
         }},
        {"a line, a disc over it, the line again",
         [](Platform& gfx) {
             gfx.setColor(0, 255, 0);
             gfx.drawLine(5, 2, 50, 45);
             gfx.setColor(255, 0, 255);
             gfx.drawOval(20, 15, 16, 16);
             gfx.setColor(0, 255, 0);
             // The line drawn over the disc must come back on top of it, so the lean way has to
             // keep drawing order across the change of colour.
             gfx.drawLine(5, 2, 50, 45);
         }},
        {"a line, a rectangle over it, the line again",
         [](Platform& gfx) {
             gfx.drawLine(40, 0, 40, 47);
             gfx.setColor(255, 255, 0);
             gfx.drawRect(36, 10, 10, 6);
             gfx.setColor(255, 255, 255);
             gfx.drawLine(40, 0, 40, 47);
         }},
        {"a line, text over it, the line again",
         [](Platform& gfx) {
             gfx.setColor(0, 255, 0);
             gfx.drawLine(0, 14, 63, 14);
             gfx.setColor(255, 0, 0);
             gfx.drawText(2, 6, "#####");
             gfx.setColor(0, 255, 0);
             gfx.drawLine(0, 14, 63, 14);
         }},
        {"a line, a picture over it, the line again",
         [&picture](Platform& gfx) {
             gfx.drawLine(30, 0, 34, 47);
             gfx.setBlend(Alpha);
             gfx.drawImage(picture, 28, 20, 0);
             gfx.drawLine(30, 0, 34, 47);
         }},
        {"a disc under a picture, a disc under text, a rectangle before a clear",
         [&picture](Platform& gfx) {
             gfx.setColor(255, 0, 0);
             // A red rectangle that a clear then wipes out must not show in either picture.
             gfx.drawRect(0, 0, 64, 48);
             gfx.clear();
             gfx.setColor(0, 0, 255);
             gfx.drawOval(2, 2, 40, 30);
             gfx.setColor(255, 255, 255);
             gfx.drawImage(picture, 30, 20, 0);
             gfx.setColor(255, 0, 0);
             gfx.drawOval(2, 30, 30, 16);
             gfx.setColor(255, 255, 0);
             gfx.drawText(4, 30, "##");
         }},
        {"a line, a line in another colour across it, the line again",
         [](Platform& gfx) {
             gfx.drawLine(0, 0, 63, 47);
             gfx.setColor(255, 0, 0);
             gfx.drawLine(30, 0, 30, 47);
             gfx.setColor(255, 255, 255);
             gfx.drawLine(0, 0, 63, 47);
         }},
        {"a line, cleared, the line again",
         [](Platform& gfx) {
             drawTriangle(gfx);
             gfx.clear();
             drawTriangle(gfx);
         }},
        {"the colour changed and changed back with nothing drawn between",
         [](Platform& gfx) {
             drawTriangle(gfx);
             // The colour and alpha are changed and changed back with nothing drawn between. The
             // second triangle must look as if they were never changed.
             gfx.setColor(255, 0, 0);
             gfx.setAlpha(0.2f);
             gfx.setColor(255, 255, 255);
             gfx.setAlpha(1.0f);
             drawTriangle(gfx);
         }},
        {"opaque when masked above half and solid at any alpha; masked below half draws nothing",
         [](Platform& gfx) {
             gfx.setAlpha(0.7f);
             // At alpha 0.7 masked drawing is fully opaque, so drawing the line twice gives the
             // same pixels.
             gfx.drawLine(0, 47, 63, 3);
             gfx.drawLine(0, 47, 63, 3);
             gfx.setBlend(Solid);
             // Solid ignores the alpha, so the blue lines are opaque at 0.3 as well.
             gfx.setAlpha(0.3f);
             gfx.setColor(0, 0, 255);
             gfx.drawLine(0, 0, 63, 40);
             gfx.drawLine(0, 0, 63, 40);
             gfx.setBlend(Masked);
             gfx.setColor(255, 0, 0);
             // Masked and back at 0.3, this red line must not appear at all.
             gfx.drawLine(0, 20, 63, 20);
         }},
        {"additive and multiplying primitives drawn twice count twice",
         [](Platform& gfx) {
             gfx.setBlend(Additive);
             gfx.setAlpha(0.25f);
             gfx.setColor(100, 100, 100);
             // Additive and multiplying draws change a pixel each time they are drawn, so each
             // pass of both loops must reach the picture.
             for (int twice = 0; twice < 2; ++twice) {
                 gfx.drawLine(0, 24, 63, 30);
                 gfx.drawRect(5, 5, 10, 10);
                 gfx.drawOval(30, 2, 12, 12);
             }
             gfx.setBlend(Multiply);
             gfx.setAlpha(1.0f);
             gfx.setColor(128, 200, 255);
             for (int twice = 0; twice < 2; ++twice) {
                 gfx.drawLine(0, 26, 63, 32);
                 gfx.drawRect(8, 8, 10, 10);
             }
         }},
    };
    expectSamePictures(cases);
}

TEST_F(LeanDrawingTest, BatchedPrimitivesGiveThePictureOfEachDrawnAlone) {
    // Ends that round either way, reversed, outside the window, of no length.
    std::vector<LineEnds> lines = {
        {3.5f, 2.5f, 20.5f, 9.5f},     {-3.5f, -2.5f, 70.4f, 50.6f}, {63.0f, 0.0f, -5.0f, 47.0f},
        {10.2f, 30.7f, 10.2f, 44.9f},  {10.7f, 44.9f, 10.7f, 30.2f}, {0.6f, 12.4f, 30.3f, 12.4f},
        {40.9f, 13.6f, 12.1f, 13.6f},  {20.0f, 20.0f, 20.0f, 20.0f}, {-10.0f, 45.0f, 80.0f, 45.0f},
        {70.0f, -10.0f, 70.0f, 60.0f}, {5.0f, 60.0f, 50.0f, 100.0f}, {30.4f, 40.6f, 31.6f, 39.4f},
    };
    std::mt19937 random(7);
    // Seed 7, and a range reaching 20 pixels past the window on both sides, give 200 more lines
    // that cross, leave the window and come back.
    std::uniform_real_distribution<float> across(-20.0f, 84.0f);
    for (int i = 0; i < 200; ++i) lines.push_back({across(random), across(random), across(random), across(random)});

    const std::vector<DrawingCase> cases = {
        {"many translucent lines at once, straight and slanted, crossing",
         [&lines](Platform& gfx) {
             gfx.setBlend(Alpha);
             gfx.setAlpha(0.3f);
             for (const LineEnds& l : lines) gfx.drawLine(l.x1, l.y1, l.x2, l.y2);
         }},
        {"many opaque lines at once",
         [&lines](Platform& gfx) {
             int colour = 0;
             for (const LineEnds& l : lines) {
                 // The colour steps by 37 from one line to the next, so neighbouring lines differ
                 // in colour and their overlaps show which was drawn last.
                 gfx.setColor(colour % 256, 255 - colour % 256, 128);
                 colour += 37;
                 gfx.drawLine(l.x1, l.y1, l.x2, l.y2);
             }
         }},
        {"translucent shapes overlapping in alternating colours keep their order",
         [](Platform& gfx) {
             gfx.setBlend(Alpha);
             gfx.setAlpha(0.5f);
             // Four rounds of red and blue shapes overlapping at half alpha. The result depends on
             // the order of the draws, so the lean way must keep that order.
             for (int i = 0; i < 4; ++i) {
                 gfx.setColor(255, 0, 0);
                 gfx.drawRect(4.0f + 3.0f * i, 4, 20, 20);
                 gfx.drawLine(0, 3.0f * i, 63, 47 - 3.0f * i);
                 gfx.setColor(0, 0, 255);
                 gfx.drawOval(10.0f + 3.0f * i, 8, 20, 20);
                 gfx.drawLine(5.0f * i, 0, 5.0f * i, 47);
             }
         }},
        {"rectangles, discs, lines and invisible discs in one colour",
         [](Platform& gfx) {
             gfx.setBlend(Alpha);
             gfx.setColor(0, 200, 100);
             for (int i = 0; i < 6; ++i) {
                 gfx.setAlpha(0.4f);
                 gfx.drawOval(4.0f * i, 5.0f * i, 15, 9);
                 gfx.drawLine(0, 6.0f * i, 63, 40 - 4.0f * i);
                 // An invisible disc over the whole window between visible shapes in the same
                 // colour.
                 gfx.setAlpha(0.0f);
                 gfx.drawOval(0, 0, 64, 48);
                 gfx.setAlpha(0.4f);
                 gfx.drawRect(60 - 7.0f * i, 2, 5, 40);
             }
         }},
    };
    expectSamePictures(cases);
}

TEST_F(LeanDrawingTest, OpaqueLinesDrawnOverAndOverGiveThePictureOfEachDrawnAlone) {
    // Sticks drawn after every pass of a relaxation that moves them a
    // little each time: the same pixels lit again and again, and a few new.
    std::mt19937 random(5);
    // Ends from −8 to 72 put some sticks partly outside the 64 by 48 window.
    std::uniform_real_distribution<float> place(-8.0f, 72.0f);
    std::uniform_real_distribution<float> nudge(-0.4f, 0.4f);
    std::vector<LineEnds> sticks;
    for (int i = 0; i < 60; ++i) sticks.push_back({place(random), place(random), place(random), place(random)});
    sticks.push_back({10.5f, 3.0f, 10.5f, 40.0f});  // straight ones among them
    sticks.push_back({2.0f, 30.2f, 60.0f, 30.7f});
    std::vector<std::vector<LineEnds>> passes;
    // Eight passes, each moving every end by at most 0.4, so most pixels of one pass are lit again
    // in the next.
    for (int pass = 0; pass < 8; ++pass) {
        for (LineEnds& stick : sticks) {
            stick = {stick.x1 + nudge(random), stick.y1 + nudge(random), stick.x2 + nudge(random),
                     stick.y2 + nudge(random)};
        }
        passes.push_back(sticks);
    }
    // Draws the passes from index from up to, but not including, to. The cases split the eight
    // passes at different places.
    const auto drawPasses = [&passes](Platform& gfx, std::size_t from, std::size_t to) {
        for (std::size_t pass = from; pass < to; ++pass) {
            for (const LineEnds& l : passes[pass]) gfx.drawLine(l.x1, l.y1, l.x2, l.y2);
        }
    };
    const std::vector<DrawingCase> cases = {
        {"eight passes of opaque white lines",
         [&](Platform& gfx) {
             gfx.setBlend(Alpha);
             drawPasses(gfx, 0, 8);
         }},
        {"the passes broken by a translucent disc, a picture's place and another colour",
         [&](Platform& gfx) {
             gfx.setBlend(Alpha);
             drawPasses(gfx, 0, 2);
             // A translucent disc drawn between passes, so later opaque lines must cover it where
             // they cross it.
             gfx.setAlpha(0.5f);
             gfx.setColor(255, 0, 0);
             gfx.drawOval(10, 10, 30, 20);
             gfx.setAlpha(1.0f);
             gfx.setColor(255, 255, 255);
             drawPasses(gfx, 2, 4);
             gfx.drawText(3.5f, 20.0f, "####");
             drawPasses(gfx, 4, 6);
             gfx.setColor(0, 255, 0);
             drawPasses(gfx, 6, 7);
             gfx.setColor(255, 255, 255);
             drawPasses(gfx, 7, 8);
         }},
        {"opaque lines in masked and solid drawing, and translucent ones over them",
         [&](Platform& gfx) {
             drawPasses(gfx, 0, 3);
             gfx.setBlend(Solid);
             // Solid at alpha 0.1 still draws opaque blue, and the half-alpha lines after it blend
             // over all that came before.
             gfx.setAlpha(0.1f);
             gfx.setColor(0, 0, 255);
             drawPasses(gfx, 3, 5);
             gfx.setBlend(Alpha);
             gfx.setAlpha(0.5f);
             drawPasses(gfx, 5, 8);
         }},
    };
    expectSamePictures(cases);
}

// --- Window --------------------------------------------------------------------

TEST(SdlPlatformWithoutWindowTest, CaptionIsTheTitleCurrentWhenTheWindowOpens) {
    {
        // Scoped so this first window is destroyed before the second platform is constructed.
        SdlPlatform platform("default-name");
        ASSERT_TRUE(platform.openWindow(WindowWidth, WindowHeight, 0, 60).ok());
        // With no setAppTitle, the caption is the name given to the constructor.
        EXPECT_STREQ(SDL_GetWindowTitle(platform.window()), "default-name");
    }
    SdlPlatform platform("default-name");
    platform.setAppTitle("Before");
    ASSERT_TRUE(platform.openWindow(WindowWidth, WindowHeight, 0, 60).ok());
    platform.setAppTitle("After");
    // setAppTitle after openWindow leaves the caption as it was when the window opened.
    EXPECT_STREQ(SDL_GetWindowTitle(platform.window()), "Before");
}

TEST_F(SdlPlatformTest, WindowIsTheSizeAskedForAndNotResizable) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(platform.window(), &width, &height);
    EXPECT_EQ(width, WindowWidth);
    EXPECT_EQ(height, WindowHeight);
    const Uint32 flags = SDL_GetWindowFlags(platform.window());
    // Neither flag may be set: the window keeps the exact size the pictures are checked against.
    EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(SdlPlatformTest, CloseRequestsAreIgnored) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_QUIT and a window close event both go into the queue, and the next query handles them.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(platform.keyDown(KeyEscape));
    EXPECT_EQ(platform.keyHits(KeyEscape), 0);
    ASSERT_NE(platform.window(), nullptr);
    // After the close request the window still exists and is not hidden.
    EXPECT_EQ(SDL_GetWindowFlags(platform.window()) & SDL_WINDOW_HIDDEN, 0u);
    platform.drawRect(1, 1, 2, 2);
    EXPECT_TRUE(near(pixel(1, 1), White)) << "still drawing after the close request";
}

// Sets environment variables (nullopt: unsets them) for its lifetime.
class ScopedEnvironment {
public:
    // Each name's old value is saved, or its absence as nullopt, before the new value is set, so
    // the destructor can restore it.
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::optional<std::string>>>& values) {
        for (const auto& [name, value] : values) {
            // Copied into the saved string at once, because a later setenv or unsetenv may change
            // the memory getenv pointed to.
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~ScopedEnvironment() {
        // Restores in the order the names were given, to their values from before construction,
        // unsetting those that did not exist.
        for (const auto& [name, value] : saved_) set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A display number with no X server behind it on this machine.
std::string MissingXDisplay() {
    // Local X servers keep their sockets in /tmp/.X11-unix under the name X and the display
    // number. The search goes up from a fixed start until no socket has that number and returns
    // the display name, ":" and the number.
    for (int n = 9876;; ++n) {
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    }
}

TEST(SdlPlatformWithoutWindowTest, NoDisplayIsReportedInPlainWordsInsteadOfAnInvisibleWindow) {
    // Without a display, and without SDL_VIDEODRIVER naming a headless
    // driver, SDL must not slip onto one of those; the reason names the
    // display that was looked for.
    const std::string missing = MissingXDisplay();
    struct Case {
        std::optional<std::string> videoDriver;
        std::optional<std::string> display;
        std::string reason;
    };
    // Each case gives SDL_VIDEODRIVER and DISPLAY, each possibly unset, and the exact reason
    // openWindow must give. An empty driver string counts as unset, and "x11" gives the same
    // reasons as unset.
    for (const Case& c : std::vector<Case>{
             {std::nullopt, std::nullopt, "DISPLAY is not set, so there is no X display to connect to"},
             {"", std::nullopt, "DISPLAY is not set, so there is no X display to connect to"},
             {"x11", std::nullopt, "DISPLAY is not set, so there is no X display to connect to"},
             {std::nullopt, missing, "cannot connect to the X display '" + missing + "'"},
             {"x11", missing, "cannot connect to the X display '" + missing + "'"},
         }) {
        const std::string label = "SDL_VIDEODRIVER " + (c.videoDriver ? "'" + *c.videoDriver + "'" : "unset") +
                                  ", DISPLAY " + (c.display ? "'" + *c.display + "'" : "unset");
        // The Wayland variables are unset too, so SDL cannot find a display that way, and only the
        // X display in the case is there to find.
        const ScopedEnvironment environment({{"SDL_VIDEODRIVER", c.videoDriver},
                                             {"DISPLAY", c.display},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"XDG_RUNTIME_DIR", std::nullopt}});
        SdlPlatform platform("sdl_platform_test");
        const Result<Opened> opened = platform.openWindow(WindowWidth, WindowHeight, 0, 60);
        // On a machine with another display, such as a console, the window may open. It must then
        // be on a real driver, never on one of the two headless ones.
        if (opened.ok()) {
            // A real display was found some other way (a console, say).
            const std::string driver = SDL_GetCurrentVideoDriver();
            EXPECT_NE(driver, "offscreen") << label;
            EXPECT_NE(driver, "dummy") << label;
        } else {
            // The reason must match word for word, the name of the missing display included.
            EXPECT_EQ(opened.error, c.reason) << label;
        }
    }
}

// --- Input ---------------------------------------------------------------------

TEST_F(SdlPlatformTest, KeyHitsCountPressesNotRepeatsAndTheQueryResetsThem) {
    pushKey(SDLK_SPACE, true);
    // Two auto-repeated downs while the key is held: keyDown stays true, but they add no hits.
    pushKey(SDLK_SPACE, true, true);
    pushKey(SDLK_SPACE, true, true);
    EXPECT_TRUE(platform.keyDown(KeySpace));
    pushKey(SDLK_SPACE, false);
    EXPECT_FALSE(platform.keyDown(KeySpace));
    pushPress(SDLK_SPACE);
    pushPress(SDLK_a);
    // One hit from the first plain down and one from pushPress: the repeats do not count, so 2.
    EXPECT_EQ(platform.keyHits(KeySpace), 2);
    EXPECT_EQ(platform.keyHits(KeySpace), 0) << "the query resets the count";
    EXPECT_EQ(platform.keyHits(KeyA), 1) << "each key keeps its own count";
}

TEST_F(SdlPlatformTest, KeysReportTheirWindowsVirtualKeyCodes) {
    // Each SDL key maps to its Windows virtual-key code. Left and right Shift, Ctrl and Alt share
    // one code each, and the keypad Enter shares 13 with Return.
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},    {SDLK_a, 65},        {SDLK_z, 90},     {SDLK_0, 48},
        {SDLK_9, 57},      {SDLK_LEFT, 37},     {SDLK_UP, 38},       {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},    {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},    {SDLK_LALT, 18},  {SDLK_RALT, 18},
        {SDLK_F1, 112},    {SDLK_F12, 123},
    };
    for (const auto& [key, code] : cases) {
        pushPress(key);
        // keyHits resets the count it returns, so each key in turn starts from zero.
        EXPECT_EQ(platform.keyHits(code), 1) << SDL_GetKeyName(key) << " as code " << code;
    }
}

TEST_F(SdlPlatformTest, ShiftStaysHeldUntilBothShiftKeysAreUp) {
    pushKey(SDLK_LSHIFT, true);
    pushKey(SDLK_RSHIFT, true);
    pushKey(SDLK_LSHIFT, false);
    // Releasing left Shift alone must not release Shift while right Shift is still down. Code 16
    // is Shift's, as in the table above.
    EXPECT_TRUE(platform.keyDown(16));
    pushKey(SDLK_RSHIFT, false);
    EXPECT_FALSE(platform.keyDown(16));
}

TEST_F(SdlPlatformTest, MouseReportsPositionAndButtons) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 34;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    // The mouse position comes from the motion event. The button events below carry a new position
    // too.
    EXPECT_EQ(platform.mouseX(), 12);
    EXPECT_EQ(platform.mouseY(), 34);

    // SDL's left, right and middle buttons are numbers 1, 2 and 3 here. SDL's own middle button
    // number comes before its right.
    const std::pair<Uint8, int> buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}};
    for (const auto& [sdlButton, number] : buttons) {
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = sdlButton;
        press.button.x = 20;
        press.button.y = 21;
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        // While one button is held, only that number reports down, so no button is read as
        // another.
        for (int other = 1; other <= 3; ++other) {
            EXPECT_EQ(platform.mouseDown(other), other == number)
                << "button " << other << " with " << number << " down";
        }
        press.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        EXPECT_FALSE(platform.mouseDown(number)) << "button " << number << " released";
    }
    // The last button events came at (20, 21), and the position follows them as well as motion
    // events.
    EXPECT_EQ(platform.mouseX(), 20);
    EXPECT_EQ(platform.mouseY(), 21);
}

TEST_F(SdlPlatformTest, LosingFocusReleasesEverythingHeld) {
    pushKey(SDLK_LEFT, true);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_TRUE(platform.keyDown(KeyLeft));
    ASSERT_TRUE(platform.mouseDown(MouseLeft));

    // On losing focus the platform must release every held key and button, since their up events
    // may never reach this window.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(platform.keyDown(KeyLeft));
    EXPECT_FALSE(platform.mouseDown(MouseLeft));
    // The release does not remove the press already counted.
    EXPECT_EQ(platform.keyHits(KeyLeft), 1) << "the press itself still counts";
}

TEST_F(SdlPlatformTest, EveryQuerySeesWhatWasPushedJustBeforeIt) {
    // Hundreds of queries a millisecond, most finding nothing: the display
    // is then read seldom, but SDL's own queue must be looked at every time.
    for (int i = 1; i <= 300; ++i) {
        // Queries just before a push find an empty queue. The next query must still see what was
        // pushed after them.
        platform.mouseY();
        platform.keyDown(KeyEscape);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = i;
        motion.motion.y = 2 * i;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
        // The position changes to i every time, so a stale answer shows up as the number of an
        // earlier round.
        ASSERT_EQ(platform.mouseX(), i) << "motion " << i;

        platform.mouseX();
        pushPress(SDLK_a);
        // Exactly one hit: keyHits reset the count in the round before.
        ASSERT_EQ(platform.keyHits(KeyA), 1) << "press " << i;

        platform.mouseX();
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        ASSERT_TRUE(platform.mouseDown(MouseLeft)) << "button press " << i;
        press.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        ASSERT_FALSE(platform.mouseDown(MouseLeft)) << "button release " << i;
    }
}

// --- Time ----------------------------------------------------------------------

TEST(SdlPlatformWithoutWindowTest, ClockCountsMillisecondsOfTheSystemsMonotonicClock) {
    SdlPlatform platform("sdl_platform_test");
    const std::uint32_t system = monotonicMillis();
    const std::uint32_t before = platform.millisecs();
    // Not SDL's tick count, which starts at 0 with each program.
    EXPECT_LT(before - system, 1000u) << "clock " << before << " ms, system's monotonic clock " << system << " ms";
    SDL_Delay(20);
    const std::uint32_t elapsed = platform.millisecs() - before;
    EXPECT_GE(elapsed, 20u);
    // The upper bound allows for a slow machine; any positive elapsed time below it passes, as
    // long as the 20 ms of delay are there.
    EXPECT_LT(elapsed, 2000u);
}

TEST(SdlPlatformWithoutWindowTest, TimerNeedsAPositiveRate) {
    SdlPlatform platform("sdl_platform_test");
    // A rate of zero or below fails and returns id 0, the same id an empty Timer has.
    for (const int rate : {0, -30}) {
        const Result<Timer> timer = platform.createTimer(rate);
        EXPECT_FALSE(timer.ok()) << "rate " << rate;
        EXPECT_EQ(timer.value.id, 0) << "rate " << rate;
    }
    const Result<Timer> timer = platform.createTimer(30);
    EXPECT_TRUE(timer.ok()) << timer.error;
    EXPECT_NE(timer.value.id, 0);
    // Waiting on the empty Timer returns 0 at once and does not block.
    EXPECT_EQ(platform.waitTimer(Timer{}), 0) << "no timer: nothing to wait for";
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST_F(SdlPlatformTest, TimerWaitLastsUntilATickWhateverElseArrives) {
    const Watchdog watchdog("waitTimer at 5 a second");
    // Five ticks a second is one every 200 ms. The first tick cannot come before about 200 ms, and
    // the 190 below leaves room for timer slack.
    const Result<Timer> timer = platform.createTimer(5);  // a tick every 200 ms
    ASSERT_TRUE(timer.ok()) << timer.error;
    const Clock::time_point start = Clock::now();
    // The press comes at 30 ms, long before the tick, and must not end the wait.
    const LatePress press(SDLK_SPACE, 30ms);
    EXPECT_EQ(platform.waitTimer(timer.value), 1);
    EXPECT_GE(millisecondsSince(start), 190.0) << "returned before the first tick";
    // The press that came during the wait is still handled and counted.
    EXPECT_EQ(platform.keyHits(KeySpace), 1) << "the key press that came during the wait";
}

TEST_F(SdlPlatformTest, TimerWaitReturnsTheTicksSinceThePreviousWait) {
    const Watchdog watchdog("waitTimer at 10 a second");
    // Ten a second is one tick every 100 ms.
    const Result<Timer> timer = platform.createTimer(10);
    ASSERT_TRUE(timer.ok()) << timer.error;
    EXPECT_EQ(platform.waitTimer(timer.value), 1);
    // 350 ms holds at least three ticks, so the next wait returns at once with all of them.
    SDL_Delay(350);  // three more ticks, waiting in the queue
    EXPECT_GE(platform.waitTimer(timer.value), 3);
}

TEST_F(SdlPlatformTest, AfterAnOverrunTheWaitStillLastsUntilTheNextEvent) {
    const Watchdog watchdog("waitTimer after an overrun");
    const Result<Timer> timer = platform.createTimer(5);
    ASSERT_TRUE(timer.ok()) << timer.error;
    EXPECT_EQ(platform.waitTimer(timer.value), 1);
    // A frame that overruns the period; its input queries count the tick
    // that arrived meanwhile.
    SDL_Delay(250);
    // A query during the overrun handles the tick that came meanwhile, so it is counted before the
    // next wait begins.
    platform.mouseX();
    // So the count already differs from the previous wait's, yet the wait
    // blocks until something new arrives: here a key, well before the next tick.
    const Clock::time_point start = Clock::now();
    const LatePress press(SDLK_a, 60ms);
    // The wait returns the one tick counted since the last wait, but only once the key comes at 60
    // ms and not at once.
    EXPECT_EQ(platform.waitTimer(timer.value), 1);
    EXPECT_GE(millisecondsSince(start), 55.0) << "returned without waiting for a new event";
}

TEST(SdlPlatformWithoutWindowTest, AfterAnOverrunWithItsTickStillQueuedTheWaitLastsUntilTheNextTick) {
    // No window, so nothing but ticks can arrive.
    SdlPlatform platform("sdl_platform_test");
    const Watchdog watchdog("waitTimer after an overrun with no query");
    const Result<Timer> timer = platform.createTimer(5);
    ASSERT_TRUE(timer.ok()) << timer.error;
    EXPECT_EQ(platform.waitTimer(timer.value), 1);
    // A frame that overruns the period and queries no input: the tick that
    // came meanwhile still waits in SDL's queue, unhandled.
    SDL_Delay(250);
    while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) == 0) SDL_Delay(1);
    // The queued tick counts, but the wait still blocks for the next tick and returns both of
    // them.
    EXPECT_EQ(platform.waitTimer(timer.value), 2) << "the queued tick and the next one";
}

TEST(SdlPlatformWithoutWindowTest, TimerTicksFollowTheirScheduleFromTheCreation) {
    SdlPlatform platform("sdl_platform_test");
    const Watchdog watchdog("fifteen ticks at 30 a second");
    // Timestamps on both sides of the creation, so the bounds hold whenever, between them, the
    // schedule starts.
    const Clock::time_point beforeCreation = Clock::now();
    const Result<Timer> timer = platform.createTimer(30);
    const Clock::time_point afterCreation = Clock::now();
    ASSERT_TRUE(timer.ok()) << timer.error;
    int counted = 0;
    while (counted < 15) counted += platform.waitTimer(timer.value);
    const Clock::time_point end = Clock::now();
    // Never ahead of the schedule; behind it by no more than the tick that
    // may have fallen due just before the end.
    EXPECT_LE(counted, (end - beforeCreation) / 33ms);
    // After 500 ms from creation, this demands at least 500 / 33 − 1 = 14 ticks.
    EXPECT_GE(counted, (end - afterCreation) / 33ms - 1);
}

TEST(SdlPlatformWithoutWindowTest, DestroyingThePlatformStopsItsTimers) {
    // If destroying a platform with running timers hung, the watchdog would end the process.
    const Watchdog watchdog("platforms with running timers destroyed");
    for (int i = 0; i < 20; ++i) {
        SdlPlatform platform("sdl_platform_test");
        // A timer of 1000 a second and one of 1 a second, both still running when the platform is
        // destroyed.
        const Result<Timer> fast = platform.createTimer(1000);
        const Result<Timer> slow = platform.createTimer(1);
        ASSERT_TRUE(fast.ok() && slow.ok()) << fast.error << slow.error;
        EXPECT_GE(platform.waitTimer(fast.value), 1);
    }
    // Once every platform has gone, SDL's event subsystem must be shut down, so no timer can go on
    // posting events.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "SDL's events are left running";
}

TEST(SdlPlatformWithoutWindowTest, PacedFramesAreShownAtTheRefreshRate) {
    SdlPlatform platform("sdl_platform_test");
    // A refresh rate of 20 gives one frame every 50 ms.
    ASSERT_TRUE(platform.openWindow(WindowWidth, WindowHeight, 0, 20).ok());  // one frame every 50 ms
    const Clock::time_point start = Clock::now();
    platform.showFramePaced();
    platform.showFramePaced();
    // Two paced frames take at least two periods, 100 ms, with 5 ms of slack.
    EXPECT_GE(millisecondsSince(start), 95.0);
}

// --- Random source ---------------------------------------------------------------

TEST(SdlPlatformWithoutWindowTest, RandomSourceIsSeededAndDrawsBetweenBoundsInEitherOrder) {
    SdlPlatform platform("sdl_platform_test");
    platform.seedRandom(42);
    // Bounds in descending order still give a value in 0 to 600, the upper bound excluded.
    const double first = platform.random(600, 0);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 600.0);
    platform.seedRandom(42);
    // Same seed with the bounds swapped gives the same first value, so the order of the bounds
    // does not change the draw.
    EXPECT_EQ(platform.random(0, 600), first);
}

// --- Start-up ------------------------------------------------------------------

std::filesystem::path seenDirectory;
// The entry function records here what it saw, for the test to check after start returns.
std::string seenCaption;

int recordStart(Platform& platform) {
    // The working directory when start calls the entry.
    seenDirectory = std::filesystem::current_path();
    // 7 on success and 99 on failure, so the test can tell that start returns the entry's own
    // status.
    if (!platform.openWindow(WindowWidth, WindowHeight, 0, 60).ok()) return 99;
    seenCaption = SDL_GetWindowTitle(static_cast<SdlPlatform&>(platform).window());
    return 7;
}

TEST(StartTest, RunsTheEntryFromTheProgramsDirectoryUnderTheProgramsName) {
    // On Linux, /proc/self/exe links to the running executable, which gives the program's real
    // path and name.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path before = std::filesystem::current_path();
    // Moved to the root first, so the working directory the entry sees can only be the program's
    // if start changed it.
    std::filesystem::current_path("/");
    // A made-up argv[0], so the caption can match the executable's file name only if start takes
    // it from the executable, not from argv.
    std::string name = "whatever-argv-says";
    char* argv[] = {name.data(), nullptr};
    const int status = start(1, argv, recordStart);
    // The old working directory is restored before any check, so a failure leaves later tests
    // where they started.
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(seenDirectory, program.parent_path());
    EXPECT_EQ(seenCaption, program.filename().string());
}

}  // namespace
}  // namespace platform
