// jointsim's start-up and frame loop against the recording platform: what is
// set up and in which order, what a frame draws and in which state, the box
// drop, the mouse pull, the frame-rate read-outs with their clock edge cases,
// what happens when the platform fails, and a box that lands on the triangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "demo/entry.h"
#include "tests/recording_platform.h"

namespace {

using World = demo::World<demo::Jointsim>;
using Point = demo::Verlet<float>;

using fake::Text;

// The texts of a frame whose words start with prefix.
std::vector<Text> textsStartingWith(const fake::RecordingPlatform& gfx, int frame,
                                    const std::string& prefix) {
    std::vector<Text> found;
    for (const Text& t : gfx.textsInFrame(frame)) {
        if (t.text.starts_with(prefix)) found.push_back(t);
    }
    return found;
}

std::vector<Text> shownRates(const std::string& fps, const std::string& low,
                             const std::string& high) {
    return {{1, 1, "FPS: " + fps}, {1, 20, "Low FPS: " + low}, {1, 40, "High FPS: " + high}};
}

std::vector<Text> rateTextsInFrame(const fake::RecordingPlatform& gfx, int frame) {
    std::vector<Text> rates;
    for (const Text& t : gfx.textsInFrame(frame)) {
        if (t.text.find("FPS: ") != std::string::npos) rates.push_back(t);
    }
    return rates;
}

// jointsim's world after its start-up, stepped frame by frame by the test.
class JointsimFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo::StartUp(w));
        gfx.calls.clear();  // the frames' calls alone
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) demo::Frame(w);
    }

    fake::RecordingPlatform gfx;
    World w{gfx};
};

// --- The loop and start-up ------------------------------------------------

TEST(JointsimLoop, EscapeHeldAtTheFirstTestDrawsNoFrame) {
    fake::RecordingPlatform gfx;
    gfx.input.held.insert(platform::KeyEscape);
    EXPECT_EQ(demo::Run<demo::Jointsim>(gfx), 0);
    EXPECT_EQ(gfx.framesShown, 0);
    EXPECT_TRUE(gfx.find("clear").empty()) << "a frame was begun";
}

TEST(JointsimLoop, RunsFramesUntilEscapeIsHeldThenReturnsZero) {
    fake::RecordingPlatform gfx;
    gfx.escapeAfterFrames = 3;
    EXPECT_EQ(demo::Run<demo::Jointsim>(gfx), 0);
    EXPECT_EQ(gfx.framesShown, 3);
    EXPECT_EQ(gfx.find("clear").size(), 3u);
}

// Also records the seeding and every clock reading among the calls.
class StartUpTracer : public fake::RecordingPlatform {
public:
    void seedRandom(int seed) override {
        calls.push_back({"seedRandom", {double(seed)}, {}, state, framesShown});
        RecordingPlatform::seedRandom(seed);
    }
    std::uint32_t millisecs() override {
        calls.push_back({"millisecs", {double(clock)}, {}, state, framesShown});
        return RecordingPlatform::millisecs();
    }
};

TEST(JointsimStartUp, RunsItsStepsInOrder) {
    StartUpTracer gfx;
    gfx.clock = 4242;
    gfx.msPerReading = 1;  // so that two readings differ
    World w(gfx);
    ASSERT_TRUE(demo::StartUp(w));

    std::vector<std::pair<std::string, std::vector<double>>> got;
    for (const fake::Call& c : gfx.calls) got.emplace_back(c.op, c.args);
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"millisecs", {4242}},
        {"seedRandom", {4242}},
        {"openWindow", {800, 600, 0, 60}},
        {"setAppTitle", {}},
        {"setAutoMidHandle", {1}},
        {"loadImage", {1}},  // the handle is centred for this image
        {"createTimer", {30}},
        {"millisecs", {4243}},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(gfx.find("setAppTitle").at(0)->text, "Verlet Kwelb");
    EXPECT_EQ(gfx.find("loadImage").at(0)->text, "physimg.png");
    EXPECT_EQ(gfx.caption, "jointsim-test") << "the title came too late for the caption";
    EXPECT_EQ(gfx.seeds, std::vector<int>{4242});
    EXPECT_EQ(w.FpsTime, 4243) << "the reference time is the last reading";

    EXPECT_EQ(w.VerletCount, 6);
    EXPECT_EQ(w.ConstraintCount, 0);
    EXPECT_EQ(w.BoxCounter, 2);
    EXPECT_TRUE(w.PhysImg);
    EXPECT_TRUE(w.FrameTimer);
    EXPECT_EQ(w.Selected, nullptr);
    EXPECT_EQ(w.NearestDist, 10000.0f);
    EXPECT_EQ(w.MaxFrameMs, 0);
    EXPECT_EQ(w.MinFrameMs, 100);
}

// --- Boxes and read-outs ---------------------------------------------------

TEST_F(JointsimFrames, CountsAndBoxCounterBeforeAndAfterTheFirstBox) {
    gfx.beforeFrame = [](fake::RecordingPlatform& g, int frame) {
        if (frame == 1) g.input.hits[platform::KeySpace] = 1;
    };
    frames(2);

    const std::vector<Text> before = {{1, 60, "6"}, {1, 80, "0"}};
    const std::vector<Text> after = {{1, 60, "10"}, {1, 80, "6"}};
    auto counts = [&](int frame) {
        std::vector<Text> found;
        for (const Text& t : gfx.textsInFrame(frame)) {
            if (t.y == 60 || t.y == 80) found.push_back(t);
        }
        return found;
    };
    EXPECT_EQ(counts(0), before);
    EXPECT_EQ(counts(1), after);
    EXPECT_EQ(textsStartingWith(gfx, 0, "Box Counter! "),
              (std::vector<Text>{{300, 1, "Box Counter! 0"}}));
    EXPECT_EQ(textsStartingWith(gfx, 1, "Box Counter! "),
              (std::vector<Text>{{300, 1, "Box Counter! 1"}}));
}

TEST_F(JointsimFrames, SeveralSpacePressesBetweenFramesDropOneBox) {
    gfx.input.hits[platform::KeySpace] = 5;
    frames(1);
    EXPECT_EQ(w.VerletCount, 10);
    EXPECT_EQ(w.ConstraintCount, 6);
    EXPECT_EQ(w.ImageList.size(), 1u);
    EXPECT_EQ(w.BoxCounter, 3);

    frames(2);
    EXPECT_EQ(w.VerletCount, 10) << "the presses were all used up by the first frame";
    EXPECT_EQ(w.BoxCounter, 3);
}

TEST_F(JointsimFrames, BoxTakesTheNextBodyNumberAndTwoRandomDrawsMassFirst) {
    gfx.randomDraws = {7.5, 250.25, 19.75, 0.5};

    for (int id : {3, 4}) {
        gfx.input.hits[platform::KeySpace] = 1;
        demo::DropBoxOnSpace(w);
        ASSERT_EQ(w.VerletList.size(), std::size_t(6 + 4 * (id - 2)));
        const Point& topLeft = w.VerletList[6 + 4 * (id - 3)];
        EXPECT_EQ(topLeft.ID, id);
        EXPECT_EQ(topLeft.X, id == 3 ? 350.25f : 100.5f) << "x is the draw plus 100";
        EXPECT_EQ(topLeft.Y, -100.0f);
        EXPECT_EQ(topLeft.mass, id == 3 ? 7.5f : 19.75f);
    }
    const std::vector<std::pair<double, double>> bounds = {{1, 20}, {600, 0}, {1, 20}, {600, 0}};
    EXPECT_EQ(gfx.randomBounds, bounds);

    demo::DropBoxOnSpace(w);
    EXPECT_EQ(w.VerletCount, 14) << "no press, no box";
}

TEST_F(JointsimFrames, NothingIsPickedOrPulledBeforeTheFirstBox) {
    gfx.input.mouseX = 123;
    gfx.input.mouseY = 456;
    gfx.input.leftDown = true;
    frames(3);

    EXPECT_EQ(w.Selected, nullptr) << "the triangle's end points are never picked";
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::vector<double>> lines;
        for (const fake::Call* c : gfx.inFrame(frame)) {
            if (c->op == "drawLine" && c->args[0] == 123) lines.push_back(c->args);
        }
        EXPECT_EQ(lines, (std::vector<std::vector<double>>{{123, 456, 0, 0}}))
            << "the mouse line of frame " << frame;
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.VerletList[i].OX, w.VerletList[i].X) << "end point " << i;
        EXPECT_EQ(w.VerletList[i].OY, w.VerletList[i].Y) << "end point " << i;
    }
}

// --- The pull -------------------------------------------------------------

struct PullCase {
    std::string name;
    bool button;
    bool picked;
    float nearestDist;
    int mouseDx, mouseDy;  // from the point, in pixels
    float expectedOX, expectedOY;
};

std::ostream& operator<<(std::ostream& os, const PullCase& c) { return os << c.name; }

class Pull : public testing::TestWithParam<PullCase> {};

TEST_P(Pull, NudgesThePickedPointsPreviousPosition) {
    const PullCase& c = GetParam();
    fake::RecordingPlatform gfx;
    World w(gfx);
    Point& p = Point::Create(w, 300, 200, 5, 1, 3, 1, 0, 0, 0);
    w.Selected = c.picked ? &p : nullptr;
    w.NearestDist = c.nearestDist;
    gfx.input.leftDown = c.button;
    gfx.input.mouseX = 300 + c.mouseDx;
    gfx.input.mouseY = 200 + c.mouseDy;

    demo::PullSelected(w);

    EXPECT_EQ(p.OX, c.expectedOX);
    EXPECT_EQ(p.OY, c.expectedOY);
    EXPECT_EQ(p.X, 300.0f) << "the position stays";
    EXPECT_EQ(p.Y, 200.0f) << "the position stays";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pull,
    testing::Values(PullCase{"FiftyToTheRight", true, true, 50, 50, 0, 299, 200},
                    PullCase{"FartherThanRemembered", true, true, 25, 50, 0, 298, 200},
                    PullCase{"Upwards", true, true, 50, 0, -50, 300, 201},
                    PullCase{"RememberedDistanceJustAboveFive", true, true, 5.0001f, 50, 0,
                             float(300 - 50 / double(5.0001f)), 200},
                    PullCase{"RememberedDistanceFive", true, true, 5, 50, 0, 300, 200},
                    PullCase{"RememberedDistanceBelowFive", true, true, 2, 50, 0, 300, 200},
                    PullCase{"ButtonUp", false, true, 50, 50, 0, 300, 200},
                    PullCase{"NothingPicked", true, false, 50, 50, 0, 300, 200}),
    [](const testing::TestParamInfo<PullCase>& info) { return info.param.name; });

// In the frame loop the pull divides by the distance the frame's first pick
// remembered, before the reset: with the mouse 30 px right of a lone resting
// point that pull is almost 1 px, which the second point step carries on,
// damped by 0.995. Divided by the reset 10000 it would be 0.003 px.
TEST_F(JointsimFrames, PullDividesByTheDistanceOfThisFramesPick) {
    Point& p = Point::Create(w, 300, 200, 5, 1, 3, 1, 0, 0, 0);
    gfx.input.leftDown = true;
    gfx.input.mouseX = 330;
    gfx.input.mouseY = 200;
    frames(1);
    ASSERT_EQ(w.Selected, &p);
    EXPECT_NEAR(p.X - 300, 0.995, 1e-4)
        << "the pull must divide by NearestDist as the pick left it, before it is reset";
}

// The x difference is rounded to float before its division, the y
// difference is not: far from the point the two roundings differ.
// The mouse's integers are taken in single precision, which tells only
// beyond 2^24 pixels: 16777223 is 16777224 there.
TEST(Pull, TakesTheMouseInSinglePrecisionAndRoundsOnlyTheXDifferenceBeforeDividing) {
    const double start = double(0.1f);
    for (const int mouse : {700, 16777223}) {
        SCOPED_TRACE("mouse at (" + std::to_string(mouse) + ", " + std::to_string(mouse) + ")");
        fake::RecordingPlatform gfx;
        World w(gfx);
        Point& p = Point::Create(w, 0.1f, 0.1f, 5, 1, 3, 1, 0, 0, 0);
        w.Selected = &p;
        w.NearestDist = 7;
        gfx.input.leftDown = true;
        gfx.input.mouseX = mouse;
        gfx.input.mouseY = mouse;

        demo::PullSelected(w);

        const double m = double(float(mouse));
        const float towardsX = float(m - start);
        EXPECT_EQ(p.OX, float(start - double(towardsX) / 7)) << std::hexfloat << p.OX;
        EXPECT_EQ(p.OY, float(start - (m - start) / 7)) << std::hexfloat << p.OY;
        if (mouse == 700) {
            EXPECT_NE(p.OX, p.OY) << "the case does not tell the two roundings apart";
        } else {
            EXPECT_NE(p.OY, float(start - (double(mouse) - start) / 7))
                << "the case does not tell the mouse in single precision from its integer";
        }
    }
}

// --- Frame rates ------------------------------------------------------------

struct RateCase {
    int ms;
    std::string fps, low, high;
};

std::ostream& operator<<(std::ostream& os, const RateCase& c) { return os << c.ms << " ms"; }

class FirstFrameRates : public testing::TestWithParam<RateCase> {};

// The first frame measures from the start-up reading with the extremes
// fresh, as after A: both extremes come from this one frame. Each clock
// reading takes 1 ms, so the measurement's restart is seen to read the clock
// afresh once the texts are drawn.
TEST_P(FirstFrameRates, ShowTheMeasuredTime) {
    const RateCase& c = GetParam();
    fake::RecordingPlatform gfx;
    World w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    ASSERT_EQ(w.FpsTime, 0);
    gfx.msPerReading = 1;
    gfx.waitMs = {c.ms};
    demo::Frame(w);
    EXPECT_EQ(rateTextsInFrame(gfx, 0), shownRates(c.fps, c.low, c.high));
    EXPECT_EQ(w.FpsTime, std::int32_t(c.ms + 1))
        << "the measurement restarts from a second clock reading, after the texts";
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFrameRates,
                         testing::Values(RateCase{33, "30", "30", "30"},
                                         RateCase{34, "29", "29", "29"},
                                         RateCase{32, "31", "31", "31"},
                                         RateCase{1, "1000", "1000", "1000"},
                                         RateCase{99, "10", "10", "10"},
                                         // MinFrameMs never rises above 100.
                                         RateCase{100, "10", "10", "10"},
                                         RateCase{150, "6", "6", "10"},
                                         RateCase{1000, "1", "1", "10"},
                                         RateCase{1001, "0", "0", "10"},
                                         RateCase{5000, "0", "0", "10"}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return std::to_string(info.param.ms) + "ms";
                         });

TEST_F(JointsimFrames, ExtremesHoldUntilAResetsThem) {
    gfx.waitMs = {20, 50, 40, 40, 150};
    gfx.beforeFrame = [](fake::RecordingPlatform& g, int frame) {
        if (frame == 3 || frame == 4) g.input.hits[platform::KeyA] = 1;
    };
    frames(5);
    EXPECT_EQ(rateTextsInFrame(gfx, 0), shownRates("50", "50", "50"));
    EXPECT_EQ(rateTextsInFrame(gfx, 1), shownRates("20", "20", "50"));
    EXPECT_EQ(rateTextsInFrame(gfx, 2), shownRates("25", "20", "50"));
    EXPECT_EQ(rateTextsInFrame(gfx, 3), shownRates("25", "25", "25")) << "after A";
    EXPECT_EQ(rateTextsInFrame(gfx, 4), shownRates("6", "6", "10")) << "after A, a slow frame";
}

// A frame faster than the clock can tell shows no rates and leaves the
// measurement running, so the next one spans both frames. "High FPS: "
// then shows the clock's ceiling of 1000 instead of dividing by zero.
TEST_F(JointsimFrames, ZeroMillisecondFrameShowsNoRatesAndTheLoopGoesOn) {
    gfx.waitMs = {33, 0, 20, 25};
    frames(2);
    EXPECT_EQ(rateTextsInFrame(gfx, 1), std::vector<Text>{});
    EXPECT_EQ(w.FpsTime, 33) << "the measurement was not restarted";
    EXPECT_EQ(w.MinFrameMs, 0);
    EXPECT_EQ(w.MaxFrameMs, 33);

    frames(2);
    EXPECT_EQ(gfx.framesShown, 4);
    EXPECT_EQ(rateTextsInFrame(gfx, 2), shownRates("50", "30", "1000"));
    EXPECT_EQ(rateTextsInFrame(gfx, 3), shownRates("40", "30", "1000"));
    EXPECT_EQ(w.FpsTime, 78);
}

// The 32-bit clock wraps, and its readings pass the sign bit of FpsTime.
TEST(JointsimFrameRates, MeasuredAcrossTheClocksWrapAndSignBit) {
    for (const std::uint32_t start : {0xFFFFFFF0u, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
        fake::RecordingPlatform gfx;
        gfx.clock = start;
        World w(gfx);
        ASSERT_TRUE(demo::StartUp(w));
        gfx.waitMs = {33, 34};
        demo::Frame(w);
        demo::Frame(w);
        EXPECT_EQ(rateTextsInFrame(gfx, 0), shownRates("30", "30", "30")) << "from " << start;
        EXPECT_EQ(rateTextsInFrame(gfx, 1), shownRates("29", "29", "30")) << "from " << start;
    }
}

// --- One whole frame --------------------------------------------------------

// The frame's primitives in order, with runs of the same one counted.
std::vector<std::pair<std::string, int>> primitiveRuns(const fake::RecordingPlatform& gfx,
                                                       int frame) {
    std::vector<std::pair<std::string, int>> runs;
    for (const fake::Call* c : gfx.inFrame(frame)) {
        if (c->op.starts_with("set")) continue;
        if (!runs.empty() && runs.back().first == c->op) {
            ++runs.back().second;
        } else {
            runs.emplace_back(c->op, 1);
        }
    }
    return runs;
}

TEST_F(JointsimFrames, PaintsAFrameInOrderAndInTheRightState) {
    gfx.randomDraws = {10, 290};
    gfx.input.hits[platform::KeySpace] = 1;
    gfx.input.mouseX = 400;
    gfx.input.mouseY = 300;
    frames(2);

    // Ten points, three segments: each pass draws thirty lines.
    const std::vector<std::pair<std::string, int>> outline = {
        {"clear", 1},    {"drawRect", 1},  {"drawOval", 4},  {"drawLine", 30},
        {"drawOval", 4}, {"drawLine", 30}, {"drawImage", 1}, {"drawText", 2},
        {"drawLine", 1}, {"waitTimer", 1}, {"drawText", 4},  {"showFrame", 1}};
    EXPECT_EQ(primitiveRuns(gfx, 0), outline);
    EXPECT_EQ(primitiveRuns(gfx, 1), outline);

    EXPECT_EQ(gfx.textsInFrame(0), (std::vector<Text>{{1, 60, "10"},
                                                       {1, 80, "6"},
                                                       {1, 1, "FPS: 30"},
                                                       {1, 20, "Low FPS: 30"},
                                                       {1, 40, "High FPS: 30"},
                                                       {300, 1, "Box Counter! 1"}}));

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<const fake::Call*> calls = gfx.inFrame(frame);
        // The water band and the white, opaque state it leaves.
        ASSERT_GE(calls.size(), 6u);
        const std::vector<std::pair<std::string, std::vector<double>>> water = {
            {"setAlpha", {0.5}},
            {"setColor", {0, 0, 255}},
            {"drawRect", {0, 400, 800, 480}},
            {"setColor", {255, 255, 255}},
            {"setAlpha", {1}}};
        for (std::size_t i = 0; i < water.size(); ++i) {
            EXPECT_EQ(calls[1 + i]->op, water[i].first);
            EXPECT_EQ(calls[1 + i]->args, water[i].second) << calls[1 + i]->op;
        }
        // Masked in the very first frame: the platform's initial mode.
        const fake::DrawState band{0, 0, 255, 0.5f, frame == 0 ? platform::Masked : platform::Alpha,
                                   0, 1, 1};
        EXPECT_EQ(calls[3]->state, band);

        fake::DrawState boxPoint = fake::AfterPointStep;
        boxPoint.alpha = 0;
        bool drewImage = false;
        for (const fake::Call* c : calls) {
            if (c->op == "drawOval") {
                EXPECT_EQ(c->state, boxPoint) << "a box point";
            }
            if (c->op == "drawImage") {
                drewImage = true;
                EXPECT_EQ(c->state.blend, platform::Alpha);
                EXPECT_EQ(c->state.alpha, 1.0f);
                EXPECT_EQ((std::vector<int>{c->state.r, c->state.g, c->state.b}),
                          (std::vector<int>{255, 255, 255}));
                EXPECT_EQ(c->state.scaleX, 1.0f);
                EXPECT_EQ(c->state.scaleY, 1.0f);
            }
            if (c->op == "drawLine" || c->op == "drawText") {
                EXPECT_EQ(c->state, fake::AfterPointStep) << c->op << " " << c->text;
            }
        }
        EXPECT_TRUE(drewImage);
    }

    // The mouse line ends at the picked point as the frame left it.
    ASSERT_NE(w.Selected, nullptr);
    std::vector<double> mouseLine;
    for (const fake::Call* c : gfx.inFrame(1)) {
        if (c->op == "drawLine" && c->args[0] == 400 && c->args[1] == 300) mouseLine = c->args;
    }
    EXPECT_EQ(mouseLine, (std::vector<double>{400, 300, w.Selected->X, w.Selected->Y}));
}

// --- When the platform fails -------------------------------------------------

// A window or a timer the platform cannot give ends the program before its
// first frame, with the reason, and nothing after the failure is used.
struct FatalCase {
    std::string name;
    std::optional<std::string> windowError, timerError;
    std::string says;
    std::string unused;  // a call that must not be made after the failure
};

std::ostream& operator<<(std::ostream& os, const FatalCase& c) { return os << c.name; }

class FatalFailure : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalFailure, EndsTheProgramWithTheReason) {
    const FatalCase& c = GetParam();
    fake::RecordingPlatform gfx;
    gfx.windowError = c.windowError;
    gfx.timerError = c.timerError;
    gfx.escapeAfterFrames = 5;
    testing::internal::CaptureStderr();
    const int rc = demo::Run<demo::Jointsim>(gfx);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(err, c.says);
    EXPECT_EQ(gfx.framesShown, 0);
    EXPECT_TRUE(gfx.find(c.unused).empty()) << c.unused << " after the failure";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalFailure,
    testing::Values(FatalCase{"NoWindow", "no display", std::nullopt,
                              "jointsim: cannot open the 800x600 window: no display\n",
                              "loadImage"},
                    FatalCase{"NoTimer", std::nullopt, "no timers left",
                              "jointsim: cannot create the 30 Hz frame timer: no timers left\n",
                              "waitTimer"}),
    [](const testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

// The platform names the file in its reason, as the real one does.
TEST(JointsimFailures, NoPictureWarnsOnceAndBoxesAreSimulatedUnseen) {
    fake::RecordingPlatform gfx;
    gfx.imageError = "physimg.png: cannot open the file";
    World w(gfx);
    testing::internal::CaptureStderr();
    const bool started = demo::StartUp(w);
    gfx.input.hits[platform::KeySpace] = 1;
    for (int i = 0; i < 20; ++i) demo::Frame(w);
    const std::string err = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(started);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("jointsim"), std::string::npos) << err;
    EXPECT_NE(err.find("physimg.png: cannot open the file"), std::string::npos) << err;
    EXPECT_EQ(gfx.framesShown, 20);
    EXPECT_TRUE(gfx.find("drawImage").empty()) << "a missing picture was drawn";
    ASSERT_EQ(w.ImageList.size(), 1u);
    EXPECT_GT(w.VerletList[6].Y, -90.0f) << "the box fell";
}

// --- A box on the triangle -------------------------------------------------

// How far a point's centre lies inside the triangle: the distance to its
// nearest side, negative outside.
double depthInTriangle(double x, double y) {
    const double belowBase = 500 - y;
    // Distances below the two sloped sides, whose slopes are -1/3 and 1/3.
    const double belowLeft = ((y - 400) - (400 - x) / 3) * 3 / std::sqrt(10.0);
    const double belowRight = ((y - 400) - (x - 400) / 3) * 3 / std::sqrt(10.0);
    return std::min({belowBase, belowLeft, belowRight});
}

class BoxOnTheTriangle : public testing::TestWithParam<double> {};

// Dropped centred over the apex, a light box comes to rest on a side and a
// heavy one slides off; neither passes into the triangle.
TEST_P(BoxOnTheTriangle, NeverPassesThroughIt) {
    const double mass = GetParam();
    fake::RecordingPlatform gfx;
    gfx.recording = false;
    World w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    gfx.randomDraws = {mass, 400 - 100 - demo::BoxSide / 2};
    gfx.input.hits[platform::KeySpace] = 1;

    double deepest = -1e9;
    std::vector<std::pair<float, float>> at550;
    for (int frame = 0; frame < 600; ++frame) {
        demo::Frame(w);
        for (std::size_t i = 6; i < w.VerletList.size(); ++i) {
            const Point& p = w.VerletList[i];
            const double depth = depthInTriangle(p.X, p.Y);
            ASSERT_LT(depth, 0.5) << "point " << i << " at (" << p.X << ", " << p.Y
                                  << ") in frame " << frame;
            deepest = std::max(deepest, depth);
            if (frame == 550) at550.emplace_back(p.X, p.Y);
        }
    }
    EXPECT_GT(deepest, -(demo::BoxSide + 1)) << "the box never reached the triangle";
    for (std::size_t i = 0; i < at550.size(); ++i) {
        const Point& p = w.VerletList[6 + i];
        EXPECT_LT(std::hypot(p.X - at550[i].first, p.Y - at550[i].second), 0.5)
            << "point " << i << " still moving at (" << p.X << ", " << p.Y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Masses, BoxOnTheTriangle, testing::Values(2.0, 10.0, 19.0));

}  // namespace
