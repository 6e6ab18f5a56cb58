// Long runs of each program against the recording platform: boxes dropped
// every few frames, the mouse pulling now and then, input of every kind at
// any rate. Every coordinate stays finite, every point is drawn inside the
// window's left, right and bottom edges, and memory grows only with the
// lists. JOINTSIM_LONG=1 runs the full length: about 1000 boxes and 20000
// frames a program.
//
// Between two of its own steps a point can be carried past an edge: the
// sticks and the contacts of later points move it after its edge test. Its
// next step brings it back, so it is drawn inside, and that is what is
// checked here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "demo/entry.h"
#include "tests/recording_platform.h"

namespace {

bool Long() {
    const char* v = std::getenv("JOINTSIM_LONG");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

// Resident memory in bytes.
long Resident() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Where a point is not finite, or empty.
template <class S>
std::string FirstProblem(const demo::World<S>& w) {
    int i = 0;
    for (const auto& p : w.VerletList) {
        if (!std::isfinite(double(p.X)) || !std::isfinite(double(p.Y)) ||
            !std::isfinite(double(p.OX)) || !std::isfinite(double(p.OY))) {
            std::ostringstream s;
            s << "point " << i << " not finite: (" << p.X << ", " << p.Y << ")";
            return s.str();
        }
        ++i;
    }
    return {};
}

// Records nothing, but checks that every disc lies inside the window's
// left, right and bottom edges.
struct EdgeCheckingPlatform : fake::RecordingPlatform {
    std::string outside;  // the first disc drawn outside
    void drawOval(float x, float y, float width, float height) override {
        constexpr float Tolerance = 1e-3f;  // the rounding of the box's corner
        const bool inside = x >= -Tolerance && x + width <= 800 + Tolerance &&
                            y + height <= 600 + Tolerance;
        if (!inside && outside.empty()) {
            std::ostringstream s;
            s << "a disc drawn at (" << x << ", " << y << ") size " << width << " in frame "
              << framesShown;
            outside = s.str();
        }
    }
};

template <class S>
class Soak : public testing::Test {};
using Programs = testing::Types<demo::Jointsim, demo::JointsimA, demo::JointsimB, demo::JointsimC>;
TYPED_TEST_SUITE(Soak, Programs);

TYPED_TEST(Soak, ManyBoxesLongRun) {
    const int boxes = Long() ? 1000 : 150;
    const int frames = Long() ? 20000 : 1500;
    const int every = 3;  // frames between two boxes
    EdgeCheckingPlatform gfx;
    gfx.recording = false;
    demo::World<TypeParam> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    std::mt19937 random(7);
    long residentAfterBoxes = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const bool dropping = frame < boxes * every;
        if (dropping && frame % every == 0) gfx.input.hits[platform::KeySpace] = 1;
        // Bursts of pulling towards a spot anywhere in the window.
        if (frame % 200 == 0) {
            gfx.input.mouseX = int(random() % 800);
            gfx.input.mouseY = int(random() % 600);
        }
        gfx.input.leftDown = frame % 200 < 60;
        demo::Frame(w);
        const std::string problem = FirstProblem(w);
        ASSERT_TRUE(problem.empty()) << "after frame " << frame << ": " << problem;
        ASSERT_TRUE(gfx.outside.empty()) << gfx.outside;
        if (frame == boxes * every + 100) residentAfterBoxes = Resident();
    }
    EXPECT_EQ(w.BoxCounter - 2, boxes);
    // Once the lists stop growing, so does the memory.
    const long growth = Resident() - residentAfterBoxes;
    EXPECT_LT(growth, 2L << 20) << "grew by " << growth << " bytes with no box dropped";
}

// Keys and buttons in every combination and at any rate, and the mouse
// anywhere, inside the window or far outside it: the program carries on.
TYPED_TEST(Soak, AnyInputAtAnyRate) {
    fake::RecordingPlatform gfx;
    gfx.recording = false;
    demo::World<TypeParam> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    std::mt19937 random(11);
    const int keys[] = {platform::KeySpace, platform::KeyA, platform::KeyLeft,
                        platform::KeyRight, platform::KeyUp, platform::KeyDown, 13, 90};
    const int far[] = {INT_MIN, -100000, -1, 0, 400, 799, 800, 100000, INT_MAX};
    const int frames = Long() ? 5000 : 600;
    for (int frame = 0; frame < frames; ++frame) {
        gfx.input.held.clear();
        for (const int key : keys) {
            if (random() % 3 == 0) gfx.input.held.insert(key);
            gfx.input.hits[key] = int(random() % 4 == 0 ? random() % 1000 : 0);
        }
        gfx.input.leftDown = random() % 2 == 0;
        const bool outside = random() % 4 == 0;
        gfx.input.mouseX = outside ? far[random() % std::size(far)] : int(random() % 800);
        gfx.input.mouseY = outside ? far[random() % std::size(far)] : int(random() % 600);
        demo::Frame(w);
        const std::string problem = FirstProblem(w);
        ASSERT_TRUE(problem.empty()) << "after frame " << frame << ": " << problem;
    }
    EXPECT_EQ(gfx.framesShown, frames);
}

}  // namespace
