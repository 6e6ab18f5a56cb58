// The four programs run as a person runs them: in a window on an X server,
// driven by real key and mouse events, checked by the pixels on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <filesystem>
#include <optional>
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
    bool frameRates, boxCounter, triangle, restingBodies, seeded;
};

const Expect Programs[] = {
    {"jointsim", 1, 60, 80, 6, 0, 4, 6, true, true, true, false, true},
    {"jointsim-a", 1, 1, 20, 8, 10, 8, 14, false, false, false, true, false},
    {"jointsim-b", 1, 60, 80, 8, 10, 4, 6, true, false, false, true, false},
    {"jointsim-c", 1, 60, 80, 8, 10, 4, 6, true, false, false, true, true},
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

// A display number with no X server behind it on this machine.
std::string MissingXDisplay() {
    for (int n = 9876;; ++n) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    }
}

struct Seen {
    Screenshot shot;  // the last one taken
    bool seen = false;
};

// Takes screenshots until one shows what `shows` looks for, or the deadline
// passes. The programs draw at their own pace, slower on a busy machine, so
// a test waits for a picture, never for a span of time.
template <class Shows>
Seen WaitForScreen(Program& p, Shows shows, Millis deadline = 30s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    Seen s;
    do {
        s.shot = p.screenshot();
        if (shows(s.shot)) {
            s.seen = true;
            return s;
        }
        Sleep(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return s;
}

// The one box picture on screen, once it has come to rest: the picture is
// whole and its centre moved less than a pixel and a half in half a second.
Seen WaitForRestingBox(Program& p) {
    Blob last;
    return WaitForScreen(p, [&](const Screenshot& shot) {
        const Blob now = Find(shot, Wood);
        const bool still = now.pixels > 350 && last.pixels > 350 &&
                           std::hypot(now.x - last.x, now.y - last.y) < 1.5;
        last = now;
        if (!still) Sleep(450ms);
        return still;
    });
}

// Where to pull a box to, and the least clearance on the way there; -1
// where no spot will do.
struct WayOut {
    int x = 0, y = 0;
    double clearance = -1;
};

// Every white pixel farther from the box than its own sticks reach belongs
// to something else: the triangle, the resting bodies' discs and sticks.
// The spot is away from the box on a clear way out: the way clearest of
// all, at the farthest reach that has one. Where there are resting bodies,
// the spot must also lie nearer to the box's corners (at most 16 pixels
// from its centre) than to any of their points, so that the point picked
// nearest to the mouse is the box's; the triangle's points are fixed and
// never picked.
WayOut FindWayOut(const Screenshot& shot, const Blob& box, bool otherBodies) {
    std::vector<std::pair<int, int>> obstacles;
    for (int y = 100; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (White(shot.at(x, y)) && std::hypot(x - box.x, y - box.y) > 40) obstacles.emplace_back(x, y);
        }
    }
    auto clearance = [&](double x, double y) {
        double nearest = 1e9;
        for (auto [ox, oy] : obstacles) nearest = std::min(nearest, std::hypot(ox - x, oy - y));
        return nearest;
    };
    WayOut best;
    for (const double reach : {70.0, 55.0, 45.0}) {
        for (int angle = 0; angle < 360; angle += 15) {
            const double dx = std::cos(angle * M_PI / 180), dy = std::sin(angle * M_PI / 180);
            const int x = int(box.x + reach * dx), y = int(box.y + reach * dy);
            if (x < 25 || x > 775 || y < 125 || y > 575) continue;
            if (otherBodies && clearance(x, y) < reach + 16 + 5) continue;
            double worst = 1e9;
            for (double t = 0; t <= reach; t += 7) worst = std::min(worst, clearance(box.x + t * dx, box.y + t * dy));
            if (worst > best.clearance) best = {x, y, worst};
        }
        if (best.clearance > 25) break;
    }
    return best;
}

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
        EXPECT_TRUE(why.empty()) << why << "; screenshot: " << p.keepScreenshot("text", shot);
    }

    bool countsShown(const Screenshot& shot, int boxes) const {
        const Expect& e = GetParam();
        return TextMismatch(shot, int(e.countsX), int(e.pointCountY), std::to_string(points(boxes))).empty() &&
               TextMismatch(shot, int(e.countsX), int(e.stickCountY), std::to_string(sticks(boxes))).empty();
    }

    // Waits for the counts of that many boxes and checks them.
    Screenshot expectCounts(Program& p, int boxes) {
        const Seen s = WaitForScreen(p, [&](const Screenshot& shot) { return countsShown(shot, boxes); });
        const Expect& e = GetParam();
        expectText(p, s.shot, int(e.countsX), int(e.pointCountY), std::to_string(points(boxes)));
        expectText(p, s.shot, int(e.countsX), int(e.stickCountY), std::to_string(sticks(boxes)));
        return s.shot;
    }

    // Presses within one frame drop one box: each press waits for its box
    // to be counted before the next.
    Screenshot dropBoxes(Program& p, int n) {
        Screenshot shot;
        for (int i = 1; i <= n; ++i) {
            p.tap("space");
            shot = expectCounts(p, i);
        }
        return shot;
    }

    int points(int boxes) const { return GetParam().points + boxes * GetParam().pointsPerBox; }
    int sticks(int boxes) const { return GetParam().sticks + boxes * GetParam().sticksPerBox; }

    XServer server;
};

TEST_P(ProgramTest, OpensItsWindowAndDrawsItsScene) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    const Seen s = WaitForScreen(*p, [](const Screenshot& shot) { return Water(shot.at(790, 450)); });
    const Screenshot& shot = s.shot;
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_TRUE(p->stderrText().empty()) << "it found physimg.png beside itself, so nothing to say: "
                                         << p->stderrText();

    EXPECT_TRUE(Water(shot.at(790, 450))) << p->keepScreenshot("water", shot);
    EXPECT_TRUE(Water(shot.at(790, 560)));
    EXPECT_TRUE(Black(shot.at(790, 300))) << p->keepScreenshot("sky", shot);
    EXPECT_TRUE(Black(shot.at(600, 150)));

    if (e.triangle) {
        for (auto [x, y] : {std::pair{250, 450}, {550, 450}, {400, 500}, {150, 500}, {400, 400}}) {
            EXPECT_TRUE(White(shot.at(x, y)))
                << "the triangle at (" << x << ", " << y << "); " << p->keepScreenshot("triangle", shot);
        }
    }
    if (e.restingBodies) {
        // Two bodies of two discs of radius 21 and two of radius 11 each,
        // whose tops start at y = 79 and only fall; above them are texts.
        const int discs = int(2 * M_PI * (21 * 21 + 11 * 11) * 2);
        const Blob white = Find(shot, White, 79);
        EXPECT_GT(white.pixels, discs * 9 / 10) << p->keepScreenshot("bodies", shot);
    }
}

TEST_P(ProgramTest, ShowsItsReadOuts) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    // The frame rates are drawn from the second frame on.
    const Seen s = WaitForScreen(*p, [&](const Screenshot& shot) {
        return countsShown(shot, 0) && (!e.frameRates || TextMismatch(shot, 1, 1, "FPS: ").empty());
    });
    const Screenshot& shot = s.shot;
    expectCounts(*p, 0);
    if (e.boxCounter) expectText(*p, shot, 300, 1, "Box Counter! 0");
    if (e.frameRates) {
        expectText(*p, shot, 1, 1, "FPS: ");
        expectText(*p, shot, 1, 20, "Low FPS: ");
        expectText(*p, shot, 1, 40, "High FPS: ");
    } else {
        EXPECT_FALSE(TextMismatch(shot, 1, 40, "High FPS: ").empty());
    }
    if (!e.boxCounter) {
        EXPECT_TRUE(Black(shot.at(305, 5))) << p->keepScreenshot("no-counter", shot);
    }
}

TEST_P(ProgramTest, SpaceDropsBoxesThatFloatInTheWater) {
    const Expect& e = GetParam();
    auto p = start(path());
    ASSERT_TRUE(p);
    dropBoxes(*p, 3);
    if (e.boxCounter) {
        // The mouse line, from the bottom left corner to a picked box high
        // up, can cross the text for a while.
        const Seen counted = WaitForScreen(
            *p, [](const Screenshot& shot) { return TextMismatch(shot, 300, 1, "Box Counter! 3").empty(); });
        expectText(*p, counted.shot, 300, 1, "Box Counter! 3");
    }

    // Wherever they land, three whole pictures, most of them in the water:
    // a box may come to rest on top of another body.
    const Seen s = WaitForScreen(*p, [](const Screenshot& shot) {
        const int wood = Find(shot, Wood).pixels;
        return wood > 3 * 350 && Find(shot, Wood, 400).pixels * 2 > wood;
    });
    EXPECT_TRUE(s.seen) << "three box pictures, most of them in the water; "
                        << Find(s.shot, Wood).pixels << " wood pixels, " << Find(s.shot, Wood, 400).pixels
                        << " in the water; " << p->keepScreenshot("boxes", s.shot);
}

TEST_P(ProgramTest, TheLeftButtonPullsTheNearestBox) {
    // Now and then the box comes to rest among the discs of a resting body,
    // where no spot is both clear of them and nearer to the box than to
    // their points, so no pull can be told there; a seeded program drops
    // its box elsewhere on every start, so the test starts it again.
    constexpr int Starts = 3;
    std::unique_ptr<Program> p;
    Blob before;
    WayOut way;
    Screenshot shot;  // the last one searched for a way out
    for (int attempt = 1; attempt <= Starts && way.clearance <= 25; ++attempt) {
        p.reset();
        p = start(path());
        ASSERT_TRUE(p);
        dropBoxes(*p, 1);
        const Seen resting = WaitForRestingBox(*p);
        ASSERT_TRUE(resting.seen) << "the box never came to rest; " << p->keepScreenshot("falling", resting.shot);

        // With the mouse on the box its line is short, and every white pixel
        // farther than the box's own sticks reach belongs to something else.
        before = Find(resting.shot, Wood);
        p->moveMouse(int(before.x), int(before.y));
        const Seen onBox = WaitForScreen(*p, [&](const Screenshot& s) {
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    // Still the line to the origin.
                    if (White(s.at(x, y)) && x < 30 && y > 560) return false;
                }
            }
            return true;
        });
        shot = onBox.shot;
        way = FindWayOut(shot, before, GetParam().restingBodies);
    }
    ASSERT_GT(way.clearance, 25) << "no clear way out for the box in " << Starts << " starts; the last: "
                                 << p->keepScreenshot("crowded", shot);

    // Each frame the pull pushes the picked point towards the mouse, and the
    // box swings past it: the test watches for its nearest approach, however
    // many frames that takes.
    p->moveMouse(way.x, way.y);
    p->mouseDown(1);
    const double distanceBefore = std::hypot(before.x - way.x, before.y - way.y);
    double nearest = distanceBefore;
    Blob closest = before;
    const Seen pulled = WaitForScreen(*p, [&](const Screenshot& s) {
        const Blob now = Find(s, Wood);
        const double distance = std::hypot(now.x - way.x, now.y - way.y);
        if (now.pixels > 0 && distance < nearest) {
            nearest = distance;
            closest = now;
        }
        return nearest < distanceBefore * 0.6;
    });
    p->mouseUp(1);
    EXPECT_TRUE(pulled.seen) << "box from (" << before.x << ", " << before.y << ") came no nearer than ("
                             << closest.x << ", " << closest.y << ") to the mouse at (" << way.x << ", " << way.y
                             << "); " << p->keepScreenshot("after", pulled.shot);
}

TEST_P(ProgramTest, IgnoresTheCloseBoxAndEndsOnEscape) {
    auto p = start(path());
    ASSERT_TRUE(p);
    p->requestClose();
    // Frames go on after the request: a box dropped later is counted.
    dropBoxes(*p, 1);
    EXPECT_TRUE(p->running()) << "a close request must not end it";

    p->keyDown("Escape");
    const auto status = p->waitExit(20s);
    p->keyUp("Escape");
    ASSERT_TRUE(status.has_value()) << "still running while Escape is held";
    EXPECT_EQ(*status, 0) << p->stderrText();
}

TEST_P(ProgramTest, RunsWithoutItsPicture) {
    const std::string copy = copyProgram(GetParam().program, false);
    auto p = start(copy);
    ASSERT_TRUE(p);
    dropBoxes(*p, 2);
    Sleep(3s);
    const Screenshot shot = p->screenshot();
    EXPECT_TRUE(p->running());
    EXPECT_EQ(Find(shot, Wood).pixels, 0) << p->keepScreenshot("no-picture", shot);

    const std::string err = p->stderrText();
    const auto first = err.find("physimg.png");
    EXPECT_NE(first, std::string::npos) << "a warning naming the file: " << err;
    EXPECT_EQ(err.find("physimg.png", first + 1), std::string::npos) << "warned once: " << err;
    fs::remove_all(fs::path(copy).parent_path());
}

TEST_P(ProgramTest, WithoutADisplayExitsWithAClearMessage) {
    const Expect& e = GetParam();
    const std::string missing = MissingXDisplay();
    struct Case {
        std::string display, driver, reason;
    };
    for (const Case& c : {Case{"", "", "DISPLAY is not set, so there is no X display to connect to"},
                          Case{"", "x11", "DISPLAY is not set, so there is no X display to connect to"},
                          Case{missing, "", "cannot connect to the X display '" + missing + "'"}}) {
        // An empty value unsets the variable.
        Program p(nullptr, path(), "/",
                  {{"DISPLAY", c.display}, {"SDL_VIDEODRIVER", c.driver}, {"WAYLAND_DISPLAY", ""},
                   {"XDG_RUNTIME_DIR", ""}});
        const std::string label = "DISPLAY '" + c.display + "', SDL_VIDEODRIVER '" + c.driver + "'";
        const auto status = p.waitExit(20s);
        ASSERT_TRUE(status.has_value()) << "still running without a display; " << label;
        EXPECT_EQ(*status, 1) << label;
        EXPECT_EQ(p.stderrText(), std::string(e.program) + ": cannot open the 800x600 window: " + c.reason + "\n")
            << label;
    }
}

// Seeded from the clock, a program drops its first box somewhere else on
// every run; unseeded, at the same place. Watched while it falls freely,
// before anything can have pushed it sideways: above the triangle's apex,
// or above the resting bodies, which fall just as fast until they reach
// the water. The picture's rows are alike, so even a picture cut off at
// the top of the window has its middle column at the middle.
TEST_P(ProgramTest, DropsItsFirstBoxElsewhereOnEveryRunOnlyWhenSeeded) {
    const Expect& e = GetParam();
    const int freeFall = e.triangle ? 340 : 200;  // lowest row of the picture's centre
    auto firstBoxX = [&]() -> std::optional<double> {
        auto p = start(path());
        if (!p) return std::nullopt;
        dropBoxes(*p, 1);
        Blob box;
        const Seen s = WaitForScreen(*p, [&](const Screenshot& shot) {
            box = Find(shot, Wood);
            return box.pixels > 100 && box.y < freeFall;
        });
        EXPECT_TRUE(s.seen) << "no whole box picture high in the window; " << p->keepScreenshot("falling", s.shot);
        if (!s.seen) return std::nullopt;
        return box.x;
    };
    const auto first = firstBoxX();
    const auto second = firstBoxX();
    ASSERT_TRUE(first && second);
    if (!e.seeded) {
        EXPECT_NEAR(*first, *second, 0.5) << "unseeded: the same first box on every run";
        return;
    }
    // Two seeds put the box within half a pixel about once in 600 runs: a
    // third run tells chance from a seed that never changes.
    if (std::abs(*first - *second) < 0.5) {
        const auto third = firstBoxX();
        ASSERT_TRUE(third);
        EXPECT_GE(std::abs(*third - *first), 0.5)
            << "seeded from the clock, yet three runs dropped their first box at x " << *first;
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
