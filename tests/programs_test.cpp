// jointsim-a, jointsim-b and jointsim-c against the recording platform: their
// resting bodies, read-outs, frame make-up, arrow keys, random source, pick
// and pull, double-precision paths and pacing; and, for all four programs, a
// long scripted scene pinned by a hash of every point's bits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "demo/entry.h"
#include "tests/recording_platform.h"

namespace {

// What each program is expected to do, as the tests below read it.
template <class S>
struct Expected;

template <>
struct Expected<demo::JointsimA> {
    static constexpr int pointSteps = 1;      // a frame
    static constexpr int stickLinesEach = 8;  // lines a stick a frame
    static constexpr demo::TextAt counts[2] = {{1, 1}, {1, 20}};
    static constexpr bool frameRates = false;
    static constexpr int boxPoints = 8, boxSticks = 14;
    static constexpr int refresh = 60;
    static constexpr bool seeded = false;
};

template <>
struct Expected<demo::JointsimB> {
    static constexpr int pointSteps = 1;
    static constexpr int stickLinesEach = 6;
    static constexpr demo::TextAt counts[2] = {{1, 60}, {1, 80}};
    static constexpr bool frameRates = true;
    static constexpr int boxPoints = 4, boxSticks = 6;
    static constexpr int refresh = 60;
    static constexpr bool seeded = false;
};

template <>
struct Expected<demo::JointsimC> {
    static constexpr int pointSteps = 2;
    static constexpr int stickLinesEach = 0;
    static constexpr demo::TextAt counts[2] = {{1, 60}, {1, 80}};
    static constexpr bool frameRates = true;
    static constexpr int boxPoints = 4, boxSticks = 6;
    static constexpr int refresh = 30;
    static constexpr bool seeded = true;
};

using fake::Text;

std::size_t countInFrame(const fake::RecordingPlatform& gfx, int frame, const std::string& op) {
    std::size_t n = 0;
    for (const fake::Call* c : gfx.inFrame(frame)) n += c->op == op;
    return n;
}

template <class S>
class Program : public testing::Test {
protected:
    using E = Expected<S>;
    using Real = typename S::Real;
    using Point = demo::Verlet<Real>;

    void start() {
        ASSERT_TRUE(demo::StartUp(w));
        gfx.calls.clear();  // the frames' calls alone
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) demo::Frame(w);
    }

    fake::RecordingPlatform gfx;
    demo::World<S> w{gfx};
};

using OtherPrograms = testing::Types<demo::JointsimA, demo::JointsimB, demo::JointsimC>;

// The program's name with '_' for '-': in a --gtest_filter a '-' starts the
// negative patterns, so a suite named "Program/jointsim-a" could never be
// selected by name.
struct ProgramNames {
    template <class S>
    static std::string GetName(int) {
        std::string name = S::name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
};

TYPED_TEST_SUITE(Program, OtherPrograms, ProgramNames);

// --- Start-up -----------------------------------------------------------------

TYPED_TEST(Program, StartsWithTwoRestingBodies) {
    using E = typename TestFixture::E;
    using Real = typename TestFixture::Real;
    auto& w = this->w;
    this->start();

    EXPECT_EQ(w.VerletCount, 8);
    EXPECT_EQ(w.ConstraintCount, 10);
    EXPECT_TRUE(w.PolysegList.empty()) << "no triangle";
    EXPECT_TRUE(w.ImageList.empty()) << "the resting bodies carry no picture";
    ASSERT_EQ(w.VerletList.size(), 8u);
    ASSERT_EQ(w.ConstraintList.size(), 10u);

    struct Row {
        int id;
        float x, y, radius, mass;
    };
    const Row rows[8] = {{1, 100, 100, 21, 5}, {1, 200, 150, 11, 1}, {1, 200, 100, 11, 1},
                         {1, 100, 150, 21, 5}, {2, 300, 100, 21, 2}, {2, 400, 150, 11, 1},
                         {2, 400, 100, 11, 1}, {2, 300, 150, 21, 2}};
    for (int i = 0; i < 8; ++i) {
        const auto& p = w.VerletList[i];
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(p.ID, rows[i].id);
        EXPECT_EQ(p.X, Real(rows[i].x));
        EXPECT_EQ(p.Y, Real(rows[i].y));
        EXPECT_EQ(p.OX, p.X) << "at rest";
        EXPECT_EQ(p.OY, p.Y) << "at rest";
        EXPECT_EQ(p.VX, Real(0));
        EXPECT_EQ(p.VY, Real(0));
        EXPECT_EQ(p.Siz, rows[i].radius);
        EXPECT_EQ(p.mass, rows[i].mass);
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.alpha, 1.0f);
    }

    // Diagonal, top, right, left and bottom edges, by the body's point numbers.
    const int ends[5][2] = {{1, 2}, {1, 3}, {3, 2}, {1, 4}, {4, 2}};
    const float lengths[5] = {float(std::sqrt(12500.0)), 100, 50, 50, 100};
    for (int body = 0; body < 2; ++body) {
        for (int i = 0; i < 5; ++i) {
            const auto& c = w.ConstraintList[5 * body + i];
            SCOPED_TRACE("body " + std::to_string(body + 1) + " stick " + std::to_string(i));
            EXPECT_EQ(c.v1, &w.VerletList[4 * body + ends[i][0] - 1]);
            EXPECT_EQ(c.v2, &w.VerletList[4 * body + ends[i][1] - 1]);
            EXPECT_EQ(c.Length, lengths[i]);
            EXPECT_EQ(c.Elasticity, 0.0f);
        }
    }
    EXPECT_EQ(w.Kicked, &w.VerletList[3]) << "the arrow keys nudge the first body's 4th point";
    EXPECT_EQ(w.BoxCounter, 2);
    EXPECT_EQ(this->gfx.windowRefresh, E::refresh);
}

TYPED_TEST(Program, StartUpOpensLoadsAndTimesAsItShould) {
    using E = typename TestFixture::E;
    auto& gfx = this->gfx;
    gfx.clock = 777;
    ASSERT_TRUE(demo::StartUp(this->w));

    EXPECT_EQ(gfx.seeds, E::seeded ? std::vector<int>{777} : std::vector<int>{});
    std::vector<std::pair<std::string, std::vector<double>>> got;
    for (const fake::Call& c : gfx.calls) got.emplace_back(c.op, c.args);
    std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"openWindow", {800, 600, 0, double(E::refresh)}},
        {"setAppTitle", {}},
        {"setAutoMidHandle", {1}},
        {"loadImage", {1}}};
    if (E::frameRates) expected.push_back({"createTimer", {30}});
    EXPECT_EQ(got, expected);
    EXPECT_EQ(this->w.FpsTime, E::frameRates ? 777 : 0);
}

// Two runs started at different times: the unseeded programs drop their
// first box at the same x with the same mass, the seeded one does not.
TYPED_TEST(Program, FirstBoxRepeatsFromRunToRunOnlyWhenUnseeded) {
    using E = typename TestFixture::E;
    using S = TypeParam;
    std::vector<std::pair<double, float>> firstBoxes;  // x, mass
    for (const std::uint32_t clock : {1000u, 987654u}) {
        fake::RecordingPlatform gfx;
        gfx.clock = clock;
        demo::World<S> w(gfx);
        ASSERT_TRUE(demo::StartUp(w));
        gfx.input.hits[platform::KeySpace] = 1;
        demo::DropBoxOnSpace(w);
        ASSERT_EQ(w.VerletList.size(), std::size_t(8 + E::boxPoints));
        EXPECT_EQ(w.VerletList[8].ID, 3);
        firstBoxes.emplace_back(double(w.VerletList[8].X), w.VerletList[8].mass);
        EXPECT_EQ(gfx.randomBounds, (std::vector<std::pair<double, double>>{{1, 20}, {600, 0}}));
    }
    if (E::seeded) {
        EXPECT_NE(firstBoxes[0], firstBoxes[1]);
    } else {
        EXPECT_EQ(firstBoxes[0], firstBoxes[1]);
    }
}

// --- Read-outs ------------------------------------------------------------------

TYPED_TEST(Program, DrawsItsCountsAndOnlyItsOwnReadOuts) {
    using E = typename TestFixture::E;
    auto& gfx = this->gfx;
    this->start();
    gfx.beforeFrame = [](fake::RecordingPlatform& g, int frame) {
        if (frame == 1) g.input.hits[platform::KeySpace] = 1;
    };
    this->frames(2);

    const std::string points = std::to_string(8 + E::boxPoints);
    const std::string sticks = std::to_string(10 + E::boxSticks);
    const std::vector<Text> counts[2] = {
        {{E::counts[0].x, E::counts[0].y, "8"}, {E::counts[1].x, E::counts[1].y, "10"}},
        {{E::counts[0].x, E::counts[0].y, points}, {E::counts[1].x, E::counts[1].y, sticks}}};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<Text> texts = gfx.textsInFrame(frame);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(std::vector<Text>(texts.begin(), texts.begin() + 2), counts[frame]);
        std::vector<std::string> rest;
        for (std::size_t i = 2; i < texts.size(); ++i) rest.push_back(texts[i].text);
        // A fresh measurement of 33 ms, as jointsim shows it.
        const std::vector<std::string> rates = {"FPS: 30", "Low FPS: 30", "High FPS: 30"};
        EXPECT_EQ(rest, E::frameRates ? rates : std::vector<std::string>{})
            << "no \"Box Counter! \" in any of them";
    }
}

// --- Frame make-up ----------------------------------------------------------------

TYPED_TEST(Program, FrameMakesItsPointStepsStickLinesAndPacing) {
    using E = typename TestFixture::E;
    auto& gfx = this->gfx;
    this->start();
    gfx.input.hits[platform::KeyA] = 1;
    this->frames(3);

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The eight resting discs are drawn once by each point step.
        EXPECT_EQ(countInFrame(gfx, frame, "drawOval"), 8u * E::pointSteps);
        // The relaxation's lines, then the mouse line.
        EXPECT_EQ(countInFrame(gfx, frame, "drawLine"), 10u * E::stickLinesEach + 1);
        EXPECT_EQ(countInFrame(gfx, frame, "waitTimer"), E::frameRates ? 1u : 0u);
        EXPECT_EQ(countInFrame(gfx, frame, "showFrame"), E::frameRates ? 1u : 0u);
        EXPECT_EQ(countInFrame(gfx, frame, "showFramePaced"), E::frameRates ? 0u : 1u);
    }
    // jointsim-a never asks for A, so the press is still waiting.
    EXPECT_EQ(gfx.input.hits[platform::KeyA], E::frameRates ? 0 : 1);
}

// Every sub-step in the order the program's frame runs them, from the
// shared steps: the frame must come out bit for bit the same.
template <class S>
void stepsByHand(demo::World<S>& w) {
    w.gfx.clear();
    demo::DropBoxOnSpace(w);
    demo::NudgeWithArrowKeys(w);
    demo::UpdateVerlets(w);
    demo::PullSelected(w);
    w.NearestDist = 10000;
    demo::UpdateConstraints(w);
    if (std::is_same_v<S, demo::JointsimC>) {
        demo::UpdateVerlets(w);
        w.NearestDist = 10000;
        demo::UpdateConstraints(w);
    }
}

TYPED_TEST(Program, FrameIsItsPointStepsAndRelaxationsInOrder) {
    using S = TypeParam;
    auto script = [](fake::RecordingPlatform& g, int frame) {
        g.input.hits[platform::KeySpace] = frame % 10 == 0 ? 1 : 0;
        g.input.held = frame % 7 < 3 ? std::set<int>{platform::KeyRight, platform::KeyUp}
                                     : std::set<int>{};
        g.input.leftDown = frame % 5 != 0;
        g.input.mouseX = 150 + 10 * (frame % 9);
        g.input.mouseY = 120 + 20 * (frame % 4);
    };
    fake::RecordingPlatform byFrame, byHand;
    byFrame.recording = byHand.recording = false;
    byFrame.beforeFrame = byHand.beforeFrame = script;
    demo::World<S> framed(byFrame), stepped(byHand);
    ASSERT_TRUE(demo::StartUp(framed));
    ASSERT_TRUE(demo::StartUp(stepped));

    for (int frame = 0; frame < 40; ++frame) {
        demo::Frame(framed);
        stepsByHand(stepped);
        byHand.framesShown = frame + 1;
        ASSERT_EQ(framed.VerletList.size(), stepped.VerletList.size());
        for (std::size_t i = 0; i < framed.VerletList.size(); ++i) {
            const auto& a = framed.VerletList[i];
            const auto& b = stepped.VerletList[i];
            ASSERT_TRUE(a.X == b.X && a.Y == b.Y && a.OX == b.OX && a.OY == b.OY)
                << "point " << i << " in frame " << frame << ": (" << a.X << ", " << a.Y
                << ") by the frame, (" << b.X << ", " << b.Y << ") step by step";
        }
    }
}

// --- Arrow keys -------------------------------------------------------------------

struct KeysCase {
    std::string name;
    std::set<int> held;
    double dx, dy;  // what k is added to OX and OY, in turn: +1 adds, -1 takes off
};

const KeysCase keysCases[] = {
    {"None", {}, 0, 0},
    {"Right", {platform::KeyRight}, -1, 0},
    {"Left", {platform::KeyLeft}, 1, 0},
    {"Up", {platform::KeyUp}, 0, 1},
    {"Down", {platform::KeyDown}, 0, -1},
    {"RightAndUp", {platform::KeyRight, platform::KeyUp}, -1, 1},
};

// k is 1.3 as a float, 1.2999999523162842; jointsim-a widens it and keeps
// double sums, the others round each sum to float.
TYPED_TEST(Program, ArrowKeysChangeTheKickedPointsPreviousPosition) {
    using Real = typename TestFixture::Real;
    const double k = 1.2999999523162842;
    for (const KeysCase& c : keysCases) {
        SCOPED_TRACE(c.name);
        fake::RecordingPlatform gfx;
        demo::World<TypeParam> w(gfx);
        ASSERT_TRUE(demo::StartUp(w));
        gfx.input.held = c.held;
        demo::NudgeWithArrowKeys(w);
        const auto& p = w.VerletList[3];
        EXPECT_EQ(p.OX, Real(100 + c.dx * k));
        EXPECT_EQ(p.OY, Real(150 + c.dy * k));
        EXPECT_EQ(p.X, Real(100)) << "the position stays";
        EXPECT_EQ(p.Y, Real(150)) << "the position stays";
    }
}

TYPED_TEST(Program, OppositeArrowKeysCancel) {
    using Real = typename TestFixture::Real;
    const double k = 1.2999999523162842;
    fake::RecordingPlatform gfx;
    demo::World<TypeParam> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    gfx.input.held = {platform::KeyRight, platform::KeyLeft, platform::KeyUp, platform::KeyDown};
    demo::NudgeWithArrowKeys(w);
    // Right then left, up then down, each sum stored as it is made.
    EXPECT_EQ(w.VerletList[3].OX, Real(double(Real(100 - k)) + k));
    EXPECT_EQ(w.VerletList[3].OY, Real(double(Real(150 + k)) - k));
}

TEST(ArrowKeys, JointsimAKeepsTheWidenedStepExactly) {
    fake::RecordingPlatform gfx;
    demo::World<demo::JointsimA> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    gfx.input.held = {platform::KeyRight, platform::KeyUp};
    demo::NudgeWithArrowKeys(w);
    EXPECT_EQ(w.VerletList[3].OX, 100 - 1.2999999523162842);
    EXPECT_EQ(w.VerletList[3].OY, 150 + 1.2999999523162842);
}

// Also records which keys are asked for, so the order can be seen.
class KeyTracer : public fake::RecordingPlatform {
public:
    bool keyDown(int key) override {
        calls.push_back({"keyDown", {double(key)}, {}, state, framesShown});
        return RecordingPlatform::keyDown(key);
    }
    int keyHits(int key) override {
        calls.push_back({"keyHits", {double(key)}, {}, state, framesShown});
        return RecordingPlatform::keyHits(key);
    }
};

// Asked once a frame, right, left, up, down, after the drop and before the
// water band.
TYPED_TEST(Program, ArrowKeysAreReadOnceAFrameBeforeTheWater) {
    KeyTracer gfx;
    demo::World<TypeParam> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    gfx.calls.clear();
    gfx.input.held = {platform::KeyRight};
    for (int i = 0; i < 2; ++i) demo::Frame(w);

    for (int frame = 0; frame < 2; ++frame) {
        std::vector<std::string> seen;
        for (const fake::Call* c : gfx.inFrame(frame)) {
            if (c->op == "keyDown" || c->op == "keyHits") {
                seen.push_back(c->op + " " + std::to_string(int(c->args[0])));
            } else if (c->op == "drawRect") {
                seen.push_back("water");
            }
        }
        std::vector<std::string> expected = {"keyHits 32", "keyDown 39", "keyDown 37",
                                             "keyDown 38", "keyDown 40", "water"};
        if (TypeParam::frameTimer) expected.push_back("keyHits 65");
        EXPECT_EQ(seen, expected) << "frame " << frame;
    }
    // One kick a frame: two frames of motion to the right.
    EXPECT_GT(double(w.VerletList[3].X), 100 + 1.5);
}

// --- Drawing of the resting bodies ------------------------------------------------

TYPED_TEST(Program, RestingDiscsAreOpaqueWhite) {
    auto& gfx = this->gfx;
    this->start();
    this->frames(1);
    std::vector<double> diameters;
    for (const fake::Call* c : gfx.inFrame(0)) {
        if (c->op != "drawOval") continue;
        diameters.push_back(c->args[2]);
        EXPECT_EQ(c->args[2], c->args[3]) << "a disc";
        EXPECT_EQ(c->state, fake::AfterPointStep);
    }
    const std::vector<double> body = {42, 22, 22, 42, 42, 22, 22, 42};
    std::vector<double> expected;
    for (int step = 0; step < TestFixture::E::pointSteps; ++step) {
        expected.insert(expected.end(), body.begin(), body.end());
    }
    EXPECT_EQ(diameters, expected);
}

// Sticks are drawn as lines in the point step's state, over the points and
// under the counts.
TEST(StickLines, DrawnByJointsimAAndBAfterThePoints) {
    auto check = [](auto tag) {
        using S = decltype(tag);
        fake::RecordingPlatform gfx;
        demo::World<S> w(gfx);
        ASSERT_TRUE(demo::StartUp(w));
        demo::Frame(w);
        std::vector<std::string> order;
        for (const fake::Call* c : gfx.inFrame(0)) {
            if (c->op != "drawOval" && c->op != "drawLine" && c->op != "drawText") continue;
            if (order.empty() || order.back() != c->op) order.push_back(c->op);
            if (c->op == "drawLine") {
                EXPECT_EQ(c->state, fake::AfterPointStep) << S::name;
            }
        }
        // Points, stick lines, counts, the mouse line, (frame rates).
        std::vector<std::string> expected = {"drawOval", "drawLine", "drawText", "drawLine"};
        if (S::frameTimer) expected.push_back("drawText");
        EXPECT_EQ(order, expected) << S::name;
    };
    check(demo::JointsimA{});
    check(demo::JointsimB{});
}

// --- jointsim-c's two picks -----------------------------------------------------------

// The mouse sits 40 px above the first body in the first point step and
// moves to 15 px above the second body for the second one (input is read
// afresh at every query).
class MouseMovesBetweenPointSteps : public fake::RecordingPlatform {
public:
    void clear() override {
        scales = 0;
        input.mouseX = 100;
        input.mouseY = 60;
        RecordingPlatform::clear();
    }
    void setScale(float x, float y) override {
        // The point step starts by setting the scale; the second one of a
        // frame starts with the second call.
        if (++scales == 2) {
            input.mouseX = 400;
            input.mouseY = 85;
        }
        RecordingPlatform::setScale(x, y);
    }
    int scales = 0;
};

// The first point step picks afresh each frame, though the second step of
// the frame before found a point nearer: the pull acts on the first step's
// pick, the first body, never on the second body, and the mouse line ends at
// the second step's pick.
TEST(JointsimCPick, PullTakesTheFirstStepsPickAndTheLineTheSeconds) {
    std::vector<demo::Verlet<float>> unpulled;
    for (const bool button : {false, true}) {
        MouseMovesBetweenPointSteps gfx;
        gfx.input.leftDown = button;
        demo::World<demo::JointsimC> w(gfx);
        ASSERT_TRUE(demo::StartUp(w));
        for (int i = 0; i < 3; ++i) demo::Frame(w);

        ASSERT_NE(w.Selected, nullptr);
        EXPECT_EQ(w.Selected, &w.VerletList[6])
            << "the second step picks the second body's point 3";
        std::vector<double> line;
        for (const fake::Call* c : gfx.inFrame(2)) {
            if (c->op == "drawLine") line = c->args;
        }
        EXPECT_EQ(line, (std::vector<double>{400, 85, w.Selected->X, w.Selected->Y}));

        if (!button) {
            unpulled.assign(w.VerletList.begin(), w.VerletList.end());
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            const auto& p = w.VerletList[i];
            const bool moved = p.X != unpulled[i].X || p.Y != unpulled[i].Y;
            EXPECT_EQ(moved, i < 4) << "point " << i
                                    << (i < 4 ? " of the pulled body" : " of the other body");
        }
        // Pulled up towards the mouse above it.
        EXPECT_LT(w.VerletList[0].Y, unpulled[0].Y);
    }
}

// --- jointsim-a's double precision --------------------------------------------------

// Its corners are exact sums, so both differences of the first diagonal are
// equal and every picture starts square: -135 whatever x is. jointsim's
// float corners give -134 for many x, which shows the draws reach them.
TEST(JointsimADoubles, EveryBoxPictureStartsAtMinus135) {
    auto drop = [](auto tag) {
        using S = decltype(tag);
        fake::RecordingPlatform gfx;
        gfx.recording = false;
        demo::World<S> w(gfx);
        EXPECT_TRUE(demo::StartUp(w));
        std::vector<int> offsets;
        for (int i = 0; i < 300; ++i) {
            gfx.input.hits[platform::KeySpace] = 1;
            demo::DropBoxOnSpace(w);
            const auto& topLeft = *w.ImageList.back().c->v1;
            const auto& bottomRight = *w.ImageList.back().c->v2;
            if constexpr (std::is_same_v<typename S::Real, double>) {
                EXPECT_EQ(bottomRight.X, topLeft.X + double(demo::BoxSide));
                EXPECT_EQ(bottomRight.Y, -100 + double(demo::BoxSide));
            }
            offsets.push_back(w.ImageList.back().rotationoffset);
        }
        return offsets;
    };
    const std::vector<int> a = drop(demo::JointsimA{});
    EXPECT_EQ(a, std::vector<int>(300, -135));
    const std::vector<int> main = drop(demo::Jointsim{});
    EXPECT_NE(std::count(main.begin(), main.end(), -134), 0);
}

TEST(JointsimADoubles, BoxHasEightPointsAndFourteenSticksAtExactPlaces) {
    fake::RecordingPlatform gfx;
    demo::World<demo::JointsimA> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    gfx.randomDraws = {4, 200.5};
    gfx.input.hits[platform::KeySpace] = 1;
    demo::DropBoxOnSpace(w);
    ASSERT_EQ(w.VerletCount, 16);
    EXPECT_EQ(w.ConstraintCount, 24);

    const double x = 300.5, y = -100, side = demo::BoxSide, half = side / 2;
    const double at[8][2] = {{x, y},
                             {x + side, y},
                             {x + side, y + side},
                             {x, y + side},
                             {x - half, y - half},
                             {x + side + half, y - half},
                             {x + side + half, y + side + half},
                             {x - half, y + side + half}};
    for (int i = 0; i < 8; ++i) {
        const auto& p = w.VerletList[8 + i];
        EXPECT_EQ(p.X, at[i][0]) << "point " << i;
        EXPECT_EQ(p.Y, at[i][1]) << "point " << i;
        EXPECT_EQ(p.Siz, i < 4 ? demo::BoxSide : float(half)) << "point " << i;
        EXPECT_EQ(p.ID, 3);
        EXPECT_EQ(p.mass, 4.0f);
    }
}

TEST(JointsimADoubles, PullRoundsOnlyTheXDifferenceAndStoresDoubles) {
    fake::RecordingPlatform gfx;
    demo::World<demo::JointsimA> w(gfx);
    auto& p = demo::Verlet<double>::Create(w, 0.1, 0.1, 5, 1, 3, 1, 0, 0, 0);
    w.Selected = &p;
    w.NearestDist = 7;
    gfx.input.leftDown = true;
    gfx.input.mouseX = 700;
    gfx.input.mouseY = 700;

    demo::PullSelected(w);

    EXPECT_EQ(p.OX, 0.1 - double(float(700 - 0.1)) / 7);
    EXPECT_EQ(p.OY, 0.1 - (700 - 0.1) / 7);
}

TEST(JointsimADoubles, MouseLineEndsAtThePickRoundedToFloat) {
    fake::RecordingPlatform gfx;
    gfx.input.mouseX = 130;
    gfx.input.mouseY = 170;
    demo::World<demo::JointsimA> w(gfx);
    ASSERT_TRUE(demo::StartUp(w));
    demo::Frame(w);
    ASSERT_NE(w.Selected, nullptr);
    std::vector<double> line;
    for (const fake::Call* c : gfx.inFrame(0)) {
        if (c->op == "drawLine") line = c->args;
    }
    EXPECT_EQ(line, (std::vector<double>{130, 170, float(w.Selected->X), float(w.Selected->Y)}));
}

// --- Pacing -------------------------------------------------------------------------

// Counts the clock readings.
class ClockCounter : public fake::RecordingPlatform {
public:
    std::uint32_t millisecs() override {
        ++readings;
        return RecordingPlatform::millisecs();
    }
    int readings = 0;
};

TEST(JointsimAPacing, ShowsEveryFramePacedAndNeverReadsTheClock) {
    ClockCounter gfx;
    gfx.escapeAfterFrames = 5;
    EXPECT_EQ(demo::Run<demo::JointsimA>(gfx), 0);
    EXPECT_EQ(gfx.readings, 0);
    EXPECT_EQ(gfx.find("showFramePaced").size(), 5u);
    EXPECT_TRUE(gfx.find("showFrame").empty());
    EXPECT_TRUE(gfx.find("waitTimer").empty());
    EXPECT_TRUE(gfx.find("createTimer").empty());
    EXPECT_EQ(gfx.windowRefresh, 60);
}

// --- Determinism ----------------------------------------------------------------------

// FNV-1a over the bits of every point's X, Y, OX and OY.
template <class Real>
std::uint64_t pointHash(const std::deque<demo::Verlet<Real>>& points) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&](Real v) {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    };
    for (const auto& p : points) {
        mix(p.X);
        mix(p.Y);
        mix(p.OX);
        mix(p.OY);
    }
    return h;
}

// A fixed scene of 1000 frames: a box every 40 frames at scripted places and
// masses, the mouse pulling now and then, and the arrow keys held in bursts.
template <class S>
std::uint64_t sceneHash() {
    fake::RecordingPlatform gfx;
    gfx.recording = false;
    gfx.beforeFrame = [](fake::RecordingPlatform& g, int frame) {
        if (frame % 40 == 0) {
            const int box = frame / 40;
            g.input.hits[platform::KeySpace] = 1;
            g.randomDraws = {1 + (box * 7) % 19 + 0.25, double((box * 137) % 600) + 0.375};
        }
        g.input.leftDown = (frame >= 300 && frame < 360) || (frame >= 700 && frame < 750);
        g.input.mouseX = frame < 500 ? 400 : 200;
        g.input.mouseY = frame < 500 ? 300 : 450;
        g.input.held.clear();
        if (frame >= 100 && frame < 130) g.input.held.insert(platform::KeyRight);
        if (frame >= 120 && frame < 150) g.input.held.insert(platform::KeyUp);
        if (frame >= 200 && frame < 230) g.input.held.insert(platform::KeyLeft);
        if (frame >= 400 && frame < 420) g.input.held.insert(platform::KeyDown);
    };
    demo::World<S> w(gfx);
    EXPECT_TRUE(demo::StartUp(w));
    for (int frame = 0; frame < 1000; ++frame) demo::Frame(w);
    EXPECT_EQ(w.BoxCounter, 2 + 25) << S::name;
    for (const auto& p : w.VerletList) {
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << S::name;
    }
    return pointHash(w.VerletList);
}

// These pin the result of every rounding in the simulation: changing the
// arithmetic anywhere by a single bit, in any point's coordinates at any
// frame, changes the hash. The values are the same at -O0 and -O2. A change
// of the program's behaviour that is meant to change the scene must pin
// the new values here.
TEST(Determinism, SceneHashesArePinned) {
    EXPECT_EQ(sceneHash<demo::Jointsim>(), 0x5b0f76bc4b96d053ULL) << "jointsim";
    EXPECT_EQ(sceneHash<demo::JointsimA>(), 0x9265123fbd78f195ULL) << "jointsim-a";
    EXPECT_EQ(sceneHash<demo::JointsimB>(), 0xf128c1b18471aa41ULL) << "jointsim-b";
    EXPECT_EQ(sceneHash<demo::JointsimC>(), 0x27777d7258be0738ULL) << "jointsim-c";
}

}  // namespace
