// The four programs run as a person runs them: in a window on an X server,
// driven by real key and mouse events, checked by the pixels on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <filesystem>
#include <thread>

#include "platform/font.h"
#include "tests/acceptance/x_session.h"

namespace acceptance {
namespace {

namespace fs = std::filesystem;

struct Expect {
    const char* program;
    float countsX, pointCountY, stickCountY;  // where the counts are drawn
    int points, sticks;                       // before any box
    int pointsPerBox, sticksPerBox;
    bool frameRates, boxCounter, triangle, restingBodies;
};

const Expect Programs[] = {
    {"jointsim", 1, 60, 80, 6, 0, 4, 6, true, true, true, false},
    {"jointsim-a", 1, 1, 20, 8, 10, 8, 14, false, false, false, true},
    {"jointsim-b", 1, 60, 80, 8, 10, 4, 6, true, false, false, true},
    {"jointsim-c", 1, 60, 80, 8, 10, 4, 6, true, false, false, true},
};

void PrintTo(const Expect& e, std::ostream* out) { *out << e.program; }

bool White(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }
bool Black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
// Water over black: blue at half strength, or opaque in the very first frame.
bool Water(Rgb c) { return c.r == 0 && c.g == 0 && c.b >= 120 && c.b <= 136; }
// The box picture is wood: red over green over blue.
bool Wood(Rgb c) { return c.r > c.b + 30 && c.r >= c.g && c.r > 50; }

// Where the text differs from the built-in font's rendering of it, white on
// a darker background; empty where it matches.
std::string TextMismatch(const Screenshot& shot, int x, int y, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const platform::Glyph& g = platform::glyph(text[i]);
        for (int row = 0; row < platform::GlyphHeight; ++row) {
            for (int col = 0; col < platform::GlyphWidth; ++col) {
                const bool lit = (g[row] >> (7 - col)) & 1;
                const int px = x + int(i) * platform::GlyphWidth + col;
                const int py = y + row;
                if (lit != White(shot.at(px, py))) {
                    return "\"" + text + "\" at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): character " + std::to_string(i) + " ('" + text[i] + "') pixel (" +
                           std::to_string(col) + ", " + std::to_string(row) + ") should be " +
                           (lit ? "lit" : "dark");
                }
            }
        }
    }
    return {};
}

struct Blob {
    int pixels = 0;
    double x = 0, y = 0;  // centre
};

template <class Test>
Blob Find(const Screenshot& shot, Test test, int top = 0, int bottom = 600) {
    Blob b;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (!test(shot.at(x, y))) continue;
            ++b.pixels;
            b.x += x;
            b.y += y;
        }
    }
    if (b.pixels > 0) {
        b.x /= b.pixels;
        b.y /= b.pixels;
    }
    return b;
}

void Sleep(Millis ms) { std::this_thread::sleep_for(ms); }

class ProgramTest : public testing::TestWithParam<Expect> {
protected:
    std::string path() const { return programDir() + "/" + GetParam().program; }

    // Started from another working directory, as a person might.
    std::unique_ptr<Program> start(const std::string& programPath) {
        auto p = std::make_unique<Program>(&server, programPath, "/");
        const std::string id = p->findWindow(GetParam().program);
        EXPECT_FALSE(id.empty()) << "no visible window named " << GetParam().program
                                 << "; stderr: " << p->stderrText();
        if (id.empty()) return nullptr;
        // On the left edge the mouse line, to the origin before anything is
        // picked, stays clear of the read-outs, which start at x = 1.
        p->moveMouse(0, 599);
        return p;
    }

    void expectText(Program& p, const Screenshot& shot, int x, int y, const std::string& text) {
        const std::string why = TextMismatch(shot, x, y, text);
        EXPECT_TRUE(why.empty()) << why << "; screenshot: " << p.keepScreenshot("text");
    }

    void expectCounts(Program& p, const Screenshot& shot, int points, int sticks) {
        const Expect& e = GetParam();
        expectText(p, shot, int(e.countsX), int(e.pointCountY), std::to_string(points));
        expectText(p, shot, int(e.countsX), int(e.stickCountY), std::to_string(sticks));
    }

    void dropBoxes(Program& p, int n) {
        for (int i = 0; i < n; ++i) {
            p.tap("space");
            Sleep(150ms);  // a few frames apart: presses within a frame drop one box
        }
    }

    XServer server;
};

TEST_P(ProgramTest, OpensItsWindowAndDrawsItsScene) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    Sleep(500ms);
    const Screenshot shot = p->screenshot();
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_TRUE(p->stderrText().empty()) << "it found physimg.png beside itself, so nothing to say: "
                                         << p->stderrText();

    EXPECT_TRUE(Water(shot.at(790, 450))) << p->keepScreenshot("water");
    EXPECT_TRUE(Water(shot.at(790, 560)));
    EXPECT_TRUE(Black(shot.at(790, 300))) << p->keepScreenshot("sky");
    EXPECT_TRUE(Black(shot.at(600, 150)));

    if (e.triangle) {
        for (auto [x, y] : {std::pair{250, 450}, {550, 450}, {400, 500}, {150, 500}, {400, 400}}) {
            EXPECT_TRUE(White(shot.at(x, y)))
                << "the triangle at (" << x << ", " << y << "); " << p->keepScreenshot("triangle");
        }
    }
    if (e.restingBodies) {
        // Two bodies of two discs of radius 21 and two of radius 11 each.
        const int discs = int(2 * M_PI * (21 * 21 + 11 * 11) * 2);
        const Blob white = Find(shot, White, 100);
        EXPECT_GT(white.pixels, discs * 9 / 10) << p->keepScreenshot("bodies");
    }
}

TEST_P(ProgramTest, ShowsItsReadOuts) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    Sleep(300ms);
    const Screenshot shot = p->screenshot();
    expectCounts(*p, shot, e.points, e.sticks);
    if (e.boxCounter) expectText(*p, shot, 300, 1, "Box Counter! 0");
    if (e.frameRates) {
        expectText(*p, shot, 1, 1, "FPS: ");
        expectText(*p, shot, 1, 20, "Low FPS: ");
        expectText(*p, shot, 1, 40, "High FPS: ");
    } else {
        EXPECT_FALSE(TextMismatch(shot, 1, 40, "High FPS: ").empty());
    }
    if (!e.boxCounter) {
        EXPECT_TRUE(Black(shot.at(305, 5))) << p->keepScreenshot("no-counter");
    }
}

TEST_P(ProgramTest, SpaceDropsBoxesThatFloatInTheWater) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    dropBoxes(*p, 3);
    Sleep(300ms);
    Screenshot shot = p->screenshot();
    expectCounts(*p, shot, e.points + 3 * e.pointsPerBox, e.sticks + 3 * e.sticksPerBox);
    if (e.boxCounter) expectText(*p, shot, 300, 1, "Box Counter! 3");

    Sleep(4s);
    shot = p->screenshot();
    const Blob wood = Find(shot, Wood, 400);
    EXPECT_GT(wood.pixels, 3 * 150) << "three box pictures in the water; "
                                    << p->keepScreenshot("boxes");
}

TEST_P(ProgramTest, TheLeftButtonPullsTheNearestBox) {
    auto p = start(path());
    ASSERT_TRUE(p);
    dropBoxes(*p, 1);
    Sleep(4s);
    const Blob before = Find(p->screenshot(), Wood);
    ASSERT_GT(before.pixels, 100) << p->keepScreenshot("before");

    // With the mouse on the box its line is short, and every white pixel
    // farther than the box's own sticks reach is something the box could be
    // caught on: the triangle, the resting bodies' discs and sticks.
    p->moveMouse(int(before.x), int(before.y));
    Sleep(200ms);
    const Screenshot shot = p->screenshot();
    std::vector<std::pair<int, int>> obstacles;
    for (int y = 100; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (White(shot.at(x, y)) && std::hypot(x - before.x, y - before.y) > 40) {
                obstacles.emplace_back(x, y);
            }
        }
    }
    auto clearance = [&](double x, double y) {
        double nearest = 1e9;
        for (auto [ox, oy] : obstacles) nearest = std::min(nearest, std::hypot(ox - x, oy - y));
        return nearest;
    };
    // The spot 70 pixels from the box whose way there is clearest.
    constexpr double Reach = 70;
    int mx = 0, my = 0;
    double best = -1;
    for (int angle = 0; angle < 360; angle += 15) {
        const double dx = std::cos(angle * M_PI / 180), dy = std::sin(angle * M_PI / 180);
        const int x = int(before.x + Reach * dx), y = int(before.y + Reach * dy);
        if (x < 25 || x > 775 || y < 125 || y > 575) continue;
        double worst = 1e9;
        for (double t = 0; t <= Reach; t += 7) {
            worst = std::min(worst, clearance(before.x + t * dx, before.y + t * dy));
        }
        if (worst > best) {
            best = worst;
            mx = x;
            my = y;
        }
    }
    ASSERT_GT(best, 25) << "no clear way out for the box; " << p->keepScreenshot("crowded");

    p->moveMouse(mx, my);
    Sleep(200ms);
    p->mouseDown(1);
    Sleep(1s);
    const Blob after = Find(p->screenshot(), Wood);
    p->mouseUp(1);
    const double distanceBefore = std::hypot(before.x - mx, before.y - my);
    const double distanceAfter = std::hypot(after.x - mx, after.y - my);
    EXPECT_LT(distanceAfter, distanceBefore * 0.6)
        << "box from (" << before.x << ", " << before.y << ") to (" << after.x << ", " << after.y
        << "), mouse at (" << mx << ", " << my << "); " << p->keepScreenshot("after");
}

TEST_P(ProgramTest, IgnoresTheCloseBoxAndEndsOnEscape) {
    auto p = start(path());
    ASSERT_TRUE(p);
    p->requestClose();
    Sleep(500ms);
    EXPECT_TRUE(p->running()) << "a close request must not end it";

    p->keyDown("Escape");
    const auto status = p->waitExit(1s);
    p->keyUp("Escape");
    ASSERT_TRUE(status.has_value()) << "still running a second after Escape was pressed";
    EXPECT_EQ(*status, 0) << p->stderrText();
}

TEST_P(ProgramTest, RunsWithoutItsPicture) {
    const Expect& e = GetParam();
    const std::string copy = copyProgram(e.program, false);
    auto p = start(copy);
    ASSERT_TRUE(p);
    dropBoxes(*p, 2);
    Sleep(3s);
    const Screenshot shot = p->screenshot();
    EXPECT_TRUE(p->running());
    expectCounts(*p, shot, e.points + 2 * e.pointsPerBox, e.sticks + 2 * e.sticksPerBox);
    EXPECT_EQ(Find(shot, Wood).pixels, 0) << p->keepScreenshot("no-picture");

    const std::string err = p->stderrText();
    const auto first = err.find("physimg.png");
    EXPECT_NE(first, std::string::npos) << "a warning naming the file: " << err;
    EXPECT_EQ(err.find("physimg.png", first + 1), std::string::npos) << "warned once: " << err;
    fs::remove_all(fs::path(copy).parent_path());
}

TEST_P(ProgramTest, WithoutADisplayExitsWithAClearMessage) {
    const Expect& e = GetParam();
    for (const char* driver : {"", "x11"}) {
        Program p(nullptr, path(), "/", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", driver}});
        const auto status = p.waitExit(10s);
        ASSERT_TRUE(status.has_value()) << "still running without a display";
        EXPECT_EQ(*status, 1) << "SDL_VIDEODRIVER=" << driver;
        const std::string expected =
            std::string(e.program) + ": cannot open the 800x600 window: ";
        EXPECT_EQ(p.stderrText().rfind(expected, 0), 0u) << p.stderrText();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, testing::ValuesIn(Programs),
                         [](const auto& info) {
                             std::string name = info.param.program;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace acceptance
