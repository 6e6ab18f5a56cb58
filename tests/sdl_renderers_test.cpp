// The same scenes drawn through the SDL platform on SDL's software renderer
// and on OpenGL (Mesa's, in a private Xvfb), the two renderers a desktop
// most often gets: both must keep to one pixel grid. Primitives and text
// must agree to the pixel; filtered pictures within a few steps of colour.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl_platform.h"
#include "tests/acceptance/x_session.h"
#include "tools/png_writer.h"

// Mesa keeps some allocations to the end of the process, in libraries
// built without the frame pointers that would trace them: no leak checks
// in a sanitizer build.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace platform {
namespace {

// Every scene is laid out for this 96 by 72 window, and several scenes fill all of it or its lower
// half from y 36 with drawRect.
constexpr int WindowWidth = 96;
constexpr int WindowHeight = 72;

// Where the pictures a scene draws are, once loaded into a platform.
struct Pictures {
    Image gradient;  // 8 by 6, opaque, its colour changing across and down
    Image spot;      // 9 by 9, a soft disc fading to transparent
};

// Calls pixel once per pixel, rows top to bottom and left to right within a row, and appends what
// it returns. Each call is expected to give four bytes (r, g, b, a), so rgba ends up holding width
// * height * 4 bytes. Returns the path of the written PNG.
std::string writePicture(const std::string& dir, const std::string& name, int width, int height,
                         const std::function<std::vector<std::uint8_t>(int, int)>& pixel) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<std::uint8_t> p = pixel(x, y);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    }
    const std::string path = dir + "/" + name + ".png";
    tools::writePngFile(path, tools::rgbaPicture(width, height, rgba));
    return path;
}

using Scene = std::function<void(Platform&, const Pictures&)>;

class SdlRenderersTest : public ::testing::Test {
protected:
    // Starts one X server for the whole suite and points DISPLAY at it, with SDL held to its x11
    // video driver. Both must be set before any SdlPlatform is built in draw, so every window
    // opens on this server.
    static void SetUpTestSuite() {
        server_ = std::make_unique<acceptance::XServer>();
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // A folder of this process's own: ctest runs each test in a process
        // of its own, side by side, and one rewriting a shared file while
        // another loads it leaves the other a cut-off picture.
        std::string dir = ::testing::TempDir() + "sdl_renderers_test-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX inside dir's own buffer, which is why dir is copied
        // only afterwards. On failure the ASSERT returns from this function early, so pictureDir_
        // stays empty and TearDownTestSuite removes nothing.
        ASSERT_NE(mkdtemp(dir.data()), nullptr) << "no temporary folder for the pictures";
        pictureDir_ = dir;
        // For example, pixel (0, 0) is rgb(40, 220, 60) and pixel (7, 0) is rgb(250, 220, 200),
        // with every pixel opaque.
        gradientPath_ = writePicture(pictureDir_, "gradient", 8, 6, [](int x, int y) {
            return std::vector<std::uint8_t>{std::uint8_t(40 + 30 * x), std::uint8_t(220 - 35 * y),
                                             std::uint8_t(60 + 20 * (x + y)), 255};
        });
        // r2 is the squared distance from the centre (4, 4). Alpha is 255 at the centre, 111 at r2
        // = 9, and clamped to 0 from r2 = 16 outward, so the corners are fully transparent. Red
        // stays 250, and green rises with x from 100 to 220.
        spotPath_ = writePicture(pictureDir_, "spot", 9, 9, [](int x, int y) {
            const int r2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            return std::vector<std::uint8_t>{250, std::uint8_t(100 + 15 * x), 60,
                                             std::uint8_t(std::max(0, 255 - 16 * r2))};
        });
    }

    // Runs once after the last test. The folder is removed only if SetUpTestSuite got as far as
    // creating it.
    static void TearDownTestSuite() {
        server_.reset();
        if (!pictureDir_.empty()) std::filesystem::remove_all(pictureDir_);
    }

    // The scene drawn on black by a fresh platform whose window uses the
    // named renderer.
    static Pixels draw(const std::string& renderer, const Scene& scene) {
        // SDL reads the SDL_RENDER_DRIVER hint when the renderer is created, so it is set before
        // the platform opens its window.
        setenv("SDL_RENDER_DRIVER", renderer.c_str(), 1);
        SdlPlatform platform("sdl_renderers_test");
        const Result<Opened> opened = platform.openWindow(WindowWidth, WindowHeight, 0, 60);
        EXPECT_TRUE(opened.ok()) << opened.error;
        // An empty Pixels makes agree report that there are no pictures to compare.
        if (!opened.ok()) return {};
        SDL_RendererInfo info{};
        // The hint is only a request, so the renderer SDL actually chose is checked by name.
        // Without this check, both draws could come from one renderer and always agree.
        SDL_GetRendererInfo(SDL_GetRenderer(platform.window()), &info);
        EXPECT_EQ(std::string(info.name), renderer) << "SDL would not draw with " << renderer << " here";
        platform.setAutoMidHandle(true);
        const Result<Image> gradient = platform.loadImage(gradientPath_);
        const Result<Image> spot = platform.loadImage(spotPath_);
        EXPECT_TRUE(gradient.ok()) << "picture not loaded: " << gradient.error;
        EXPECT_TRUE(spot.ok()) << "picture not loaded: " << spot.error;
        const Pictures pictures{gradient.value, spot.value};
        // Clearing to black means agree can treat any non-black pixel as one the scene drew.
        platform.clear();
        scene(platform, pictures);
        return platform.readPixels();
    }

    // Both renderers' pictures of the scene differ by at most tolerance in
    // any channel of any pixel.
    static ::testing::AssertionResult agree(const Scene& scene, int tolerance) {
        // Each call builds its own platform and window, so the two pictures share no state other
        // than the environment and the picture files.
        const Pixels software = draw("software", scene);
        const Pixels opengl = draw("opengl", scene);
        // Also catches two pictures of different sizes, which the per-pixel loop below could not
        // compare.
        if (software.pixels.empty() || software.pixels.size() != opengl.pixels.size()) {
            return ::testing::AssertionFailure() << "no pictures to compare";
        }
        int lit = 0;
        int differing = 0;
        int most = 0;
        std::string first;
        for (int y = 0; y < software.height; ++y) {
            for (int x = 0; x < software.width; ++x) {
                const Rgba a = software.at(x, y);
                const Rgba b = opengl.at(x, y);
                // Counts pixels that are lit in the software picture, judged on colour alone.
                // Alpha is ignored both here and in the comparison.
                lit += (a.r | a.g | a.b) != 0 ? 1 : 0;
                // off is the largest difference in any one colour channel. For example, software
                // (10, 20, 30) against opengl (12, 20, 25) gives off 5, which fails tolerance 4
                // but passes tolerance 6.
                const int off = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                most = std::max(most, off);
                if (off <= tolerance) continue;
                // The post-increment counts every offending pixel, but only the first one reaches
                // the description below.
                if (differing++ > 0) continue;
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): software rgb(" +
                        std::to_string(a.r) + ", " + std::to_string(a.g) + ", " + std::to_string(a.b) +
                        "), opengl rgb(" + std::to_string(b.r) + ", " + std::to_string(b.g) + ", " +
                        std::to_string(b.b) + ")";
            }
        }
        // Without this check, a scene that draws nothing would pass trivially, because two black
        // pictures match.
        if (lit == 0) return ::testing::AssertionFailure() << "the scene drew nothing, so compares nothing";
        if (differing == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ by more than " << tolerance
                                             << ", by up to " << most << "; the first at " << first;
    }

    // These are shared by every test in the suite and filled in by SetUpTestSuite.
    static std::unique_ptr<acceptance::XServer> server_;
    static std::string pictureDir_;
    static std::string gradientPath_;
    static std::string spotPath_;
};

std::unique_ptr<acceptance::XServer> SdlRenderersTest::server_;
std::string SdlRenderersTest::pictureDir_;
std::string SdlRenderersTest::gradientPath_;
std::string SdlRenderersTest::spotPath_;

// Places and sizes with fractions of every kind, some past the window's edges.
std::vector<float> fractionalValues(unsigned seed, int count, float from, float to) {
    // A fixed seed gives the same values on every run. Both draws of a scene regenerate them from
    // that seed, so both renderers receive the same coordinates.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> between(from, to);
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(between(random));
    return values;
}

// Each channel is (i * k) % 196 plus 60, so it lies between 60 and 255 and is never black. For
// example, i = 4 gives rgb(76, 252, 176).
void setColour(Platform& gfx, int i) { gfx.setColor(60 + (i * 53) % 196, 60 + (i * 97) % 196, 60 + (i * 29) % 196); }

TEST_F(SdlRenderersTest, PrimitivesAndTextCoverTheSamePixels) {
    struct Case {
        const char* name;
        Scene scene;
    };
    const std::vector<Case> cases = {
        {"rectangles at fractional places, of fractional and negative sizes",
         [](Platform& gfx, const Pictures&) {
             gfx.setBlend(Solid);
             gfx.drawRect(1.2f, 1.0f, 3.9f, 2.9f);
             const std::vector<float> v = fractionalValues(1, 160, -10.0f, 100.0f);
             // 160 values taken four at a time make 40 rectangles. Widths and heights are (v - 45)
             // / 4, between -13.75 and 13.75, so about half of them are negative. The y values are
             // scaled by 0.75 to suit the window's height.
             for (int i = 0; i + 3 < 160; i += 4) {
                 setColour(gfx, i);
                 gfx.drawRect(v[i], v[i + 1] * 0.75f, (v[i + 2] - 45.0f) / 4.0f, (v[i + 3] - 45.0f) / 4.0f);
             }
         }},
        {"lines with fractional ends, straight and slanted, either way, past the edges",
         [](Platform& gfx, const Pictures&) {
             gfx.setBlend(Solid);
             gfx.drawLine(10.0f, 20.75f, 10.0f, 40.25f);
             gfx.drawLine(2.0f, 3.2f, 2.0f, 1.9f);
             gfx.drawLine(40.6f, 5.5f, 20.2f, 5.9f);
             const std::vector<float> v = fractionalValues(2, 240, -20.0f, 116.0f);
             // 60 lines with ends from -20 to 116 across, many of them leaving a 96-wide window.
             for (int i = 0; i + 3 < 240; i += 4) {
                 setColour(gfx, i);
                 gfx.drawLine(v[i], v[i + 1] * 0.75f, v[i + 2], v[i + 3] * 0.75f);
             }
         }},
        {"ovals at fractional places and sizes",
         [](Platform& gfx, const Pictures&) {
             gfx.setBlend(Solid);
             const std::vector<float> v = fractionalValues(3, 80, -10.0f, 100.0f);
             for (int i = 0; i + 3 < 80; i += 4) {
                 setColour(gfx, i);
                 // Sizes run from -2.5 to 25 across and from -2 to 20 down.
                 gfx.drawOval(v[i], v[i + 1] * 0.75f, v[i + 2] / 4.0f, v[i + 3] / 5.0f);
             }
         }},
        {"text at fractional places",
         [](Platform& gfx, const Pictures&) {
             gfx.setBlend(Alpha);
             // These places sit on either side of the half-pixel mark (3.49, 2.5, 34.51). One
             // starts 3.7 pixels past the left edge.
             const float places[][2] = {{0.0f, 0.0f}, {3.49f, 17.5f}, {2.5f, 34.51f}, {-3.7f, 52.2f}, {60.6f, 60.3f}};
             int i = 0;
             for (const auto& place : places) {
                 setColour(gfx, i++);
                 gfx.drawText(place[0], place[1], "Box 42!");
             }
         }},
    };
    // A tolerance of 0 requires every channel of every pixel to match exactly.
    for (const Case& c : cases) EXPECT_TRUE(agree(c.scene, 0)) << c.name;
}

TEST_F(SdlRenderersTest, BlendsGiveTheSameColoursWithinRounding) {
    // Each renderer rounds its 8-bit blending its own way, SDL's software
    // one roughly at low alphas.
    const Scene scene = [](Platform& gfx, const Pictures&) {
        gfx.setBlend(Solid);
        gfx.setColor(200, 120, 40);
        // Filling the window with orange gives every blend a non-black colour to mix with.
        gfx.drawRect(0, 0, WindowWidth, WindowHeight);
        const int blends[] = {Alpha, Additive, Multiply};
        // Each blend gets a row, 24 pixels apart from the next, holding five columns 19 pixels
        // apart, one per alpha. A rectangle, line, oval and glyph are stacked in each cell.
        const float alphas[] = {0.0f, 0.01f, 0.3f, 0.5f, 1.0f};
        float y = 0.5f;
        for (const int blend : blends) {
            float x = 0.5f;
            for (const float alpha : alphas) {
                gfx.setBlend(blend);
                gfx.setAlpha(alpha);
                gfx.setColor(90, 255, 160);
                gfx.drawRect(x, y, 9.5f, 5.5f);
                gfx.drawLine(x, y + 7.3f, x + 9.2f, y + 9.6f);
                gfx.drawOval(x, y + 10.5f, 9.0f, 6.0f);
                gfx.drawText(x, y + 0.7f, "#");
                x += 19.0f;
            }
            y += 24.0f;
        }
    };
    // Up to 4 steps per channel is allowed for the renderers' different rounding.
    EXPECT_TRUE(agree(scene, 4));
}

TEST_F(SdlRenderersTest, PicturesSitOnTheSamePixelsFilteredAlike) {
    struct Case {
        const char* name;
        float rotation;
        float scaleX;
        float scaleY;
    };
    const Case cases[] = {
        {"upright", 0.0f, 1.0f, 1.0f},
        {"upright, scaled", 0.0f, 2.5f, 1.5f},
        {"upright, mirrored", 0.0f, -1.0f, -2.0f},
        {"turned", 30.0f, 1.0f, 1.0f},
        {"turned, scaled", -113.0f, 1.7f, 2.2f},
        {"turned a quarter", 90.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // 6 transforms times 4 blends give 24 comparisons, each drawn in two fresh windows.
        for (const int blend : {Alpha, Additive, Multiply, Solid}) {
            const Scene scene = [&c, blend](Platform& gfx, const Pictures& pictures) {
                gfx.setBlend(Solid);
                gfx.setColor(30, 60, 200);
                // Only the lower half is blue, so the pictures near y 48 and 50 land on blue while
                // those near y 17 and 20 land on black.
                gfx.drawRect(0, 36, WindowWidth, 36);
                gfx.setBlend(blend);
                gfx.setAlpha(0.8f);
                gfx.setColor(255, 230, 200);
                gfx.setRotation(c.rotation);
                gfx.setScale(c.scaleX, c.scaleY);
                const float places[][2] = {{20.3f, 17.6f}, {47.1f, 20.2f}, {70.7f, 48.45f}, {24.25f, 50.9f}};
                for (const auto& place : places) {
                    gfx.drawImage(pictures.gradient, place[0], place[1], 0);
                    // The spot sits 12 pixels right of each gradient, so the two pictures'
                    // filtering is compared side by side.
                    gfx.drawImage(pictures.spot, place[0] + 12.0f, place[1] + 1.0f, 0);
                }
            };
            // Filtered pictures may differ by up to 6 steps per channel.
            EXPECT_TRUE(agree(scene, 6)) << c.name << ", blend " << blend;
        }
    }
}

TEST_F(SdlRenderersTest, MaskedPicturesAreTheSameEverywhere) {
    const Scene scene = [](Platform& gfx, const Pictures& pictures) {
        gfx.setBlend(Solid);
        gfx.setColor(30, 60, 200);
        gfx.drawRect(0, 36, WindowWidth, 36);
        gfx.setBlend(Masked);
        // Four turns by three scales give a 4 by 3 grid of spot and gradient pairs, with columns
        // 24 apart and rows 22 apart.
        const float turns[] = {0.0f, 30.0f, -71.5f, 180.0f};
        const float scales[] = {1.0f, 1.5f, -2.25f};
        float x = 8.5f;
        for (const float turn : turns) {
            float y = 10.0f;
            for (const float scale : scales) {
                gfx.setRotation(turn);
                // Only x takes the sign of the scale, so -2.25 mirrors the picture across while
                // stretching both ways by 2.25.
                gfx.setScale(scale, std::abs(scale));
                gfx.drawImage(pictures.spot, x, y, 0);
                gfx.drawImage(pictures.gradient, x + 10.5f, y + 0.5f, 0);
                y += 22.0f;
            }
            x += 24.0f;
        }
    };
    // Masked pictures must match exactly, unlike the blended pictures checked above.
    EXPECT_TRUE(agree(scene, 0));
}

}  // namespace
}  // namespace platform
