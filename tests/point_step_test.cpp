// The point step: drawing state, damped integration with gravity and water,
// contacts between bodies, the water lift, the window's edges, drawing and
// the pick of the point nearest to the mouse. Expected values are worked
// from the step's formulas with the single-precision constants widened to
// double and every stored field rounded to the point's precision.
#include <cmath>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/point_step.h"
#include "demo/settings.h"
#include "demo/world.h"
#include "tests/recording_platform.h"

namespace {

using demo::Jointsim;
using demo::JointsimA;
using demo::JointsimB;
using demo::JointsimC;
using Point = demo::Verlet<float>;
using PointA = demo::Verlet<double>;

// The step's constants as the floats they are, widened.
const double Gravity = double(0.1f);
const double LiftFactor = double(0.1f);
const double AirDamping = double(0.995f);
const double WaterDamping = double(0.995f) - double(0.01f);

// A point created at rest (offsets 0), visible.
template <class S>
demo::Verlet<typename S::Real>& AddPoint(demo::World<S>& w, typename S::Real x,
                                         typename S::Real y, float radius = 1, float mass = 1,
                                         int id = 1, int active = 1, float alpha = 1) {
    return demo::Verlet<typename S::Real>::Create(w, x, y, radius, mass, id, active, 0, 0, alpha);
}

std::vector<std::string> Ops(const fake::RecordingPlatform& gfx) {
    std::vector<std::string> ops;
    for (const fake::Call& c : gfx.calls) ops.push_back(c.op);
    return ops;
}

// Leaves the platform in a state the step must overwrite, with no calls recorded.
void Scramble(fake::RecordingPlatform& gfx) {
    gfx.setColor(1, 2, 3);
    gfx.setAlpha(0.3f);
    gfx.setBlend(platform::Multiply);
    gfx.setRotation(45);
    gfx.setScale(2, 3);
    gfx.calls.clear();
}

void ExpectOnlyTheStateSet(const fake::RecordingPlatform& gfx) {
    const std::vector<std::string> expected = {"setScale", "setRotation", "setAlpha",
                                               "setBlend", "setColor",    "setAlpha"};
    ASSERT_EQ(Ops(gfx), expected);
    EXPECT_EQ(gfx.calls[0].args, (std::vector<double>{1, 1}));
    EXPECT_EQ(gfx.calls[1].args, (std::vector<double>{0}));
    EXPECT_EQ(gfx.calls[2].args, (std::vector<double>{1}));
    EXPECT_EQ(gfx.calls[3].args, (std::vector<double>{platform::Alpha}));
    EXPECT_EQ(gfx.calls[4].args, (std::vector<double>{255, 255, 255}));
    EXPECT_EQ(gfx.calls[5].args, (std::vector<double>{1}));
    EXPECT_EQ(gfx.state, fake::AfterPointStep);
}

// --- Drawing state and drawing -------------------------------------------------

TEST(PointStepDrawing, EmptyListStillSetsTheDrawingState) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Scramble(gfx);
    demo::UpdateVerlets(w);
    ExpectOnlyTheStateSet(gfx);
    EXPECT_EQ(w.Selected, nullptr);
    EXPECT_EQ(w.NearestDist, 10000.0f);
}

TEST(PointStepDrawing, FixedPointsAloneNeitherMoveNorDrawNorArePicked) {
    // The main program before its first box: only the triangle's end points.
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& p = Point::Create(w, 100, 500, 0, 1, 0, 0, 3, -4, 1);
    Point& q = Point::Create(w, 400, 400, 5, 1, 0, 0, 0, 0, 1);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 500;
    Scramble(gfx);
    demo::UpdateVerlets(w);
    ExpectOnlyTheStateSet(gfx);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Y, 500);
    EXPECT_EQ(p.OX, 103);
    EXPECT_EQ(p.OY, 496);
    EXPECT_EQ(q.X, 400);
    EXPECT_EQ(q.Y, 400);
    EXPECT_EQ(w.Selected, nullptr) << "a fixed point right under the mouse is never picked";
    EXPECT_EQ(w.NearestDist, 10000.0f);
}

TEST(PointStepDrawing, ActivePointsAreDrawnWhereTheirStepLeftThemWithTheirAlpha) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& a = AddPoint(w, 100.0f, 100.0f, 5, 1, 1, 1, 0.25f);
    AddPoint(w, 200.0f, 100.0f, 7, 1, 1, 0, 0.75f);  // fixed: not drawn
    Point& c = AddPoint(w, 300.0f, 200.0f, 3, 1, 1, 1, 0.0f);
    Scramble(gfx);
    demo::UpdateVerlets(w);

    const auto ovals = gfx.find("drawOval");
    ASSERT_EQ(ovals.size(), 2u);
    EXPECT_EQ(ovals[0]->args, (std::vector<double>{a.X - 5, a.Y - 5, 10, 10}));
    EXPECT_EQ(ovals[0]->state.alpha, 0.25f);
    EXPECT_EQ(ovals[1]->args, (std::vector<double>{c.X - 3, c.Y - 3, 6, 6}));
    EXPECT_EQ(ovals[1]->state.alpha, 0.0f) << "drawn, invisibly";
    for (const fake::Call* oval : ovals) {
        fake::DrawState white = fake::AfterPointStep;
        white.alpha = oval->state.alpha;
        EXPECT_EQ(oval->state, white) << "only the alpha changes between points";
    }
    EXPECT_EQ(Ops(gfx).back(), "setAlpha");
    EXPECT_EQ(gfx.state, fake::AfterPointStep);
}

// --- Integration ----------------------------------------------------------------

struct IntegrationCase {
    std::string name;
    float x, y, ox, oy;
    float mass;
    bool dampedAsInWater;  // decided by Y at the start of the step
    bool lifted;           // decided by Y after the move
};

std::ostream& operator<<(std::ostream& os, const IntegrationCase& c) { return os << c.name; }

class PointStepIntegration : public testing::TestWithParam<IntegrationCase> {};

TEST_P(PointStepIntegration, DampsTheMotionAddsGravityAndLiftsBelowTheLine) {
    const IntegrationCase& c = GetParam();
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& p = Point::Create(w, c.x, c.y, 1, c.mass, 1, 1, c.ox - c.x, c.oy - c.y, 1);
    demo::UpdateVerlets(w);

    const double f = c.dampedAsInWater ? WaterDamping : AirDamping;
    const float vx = float((double(c.x) - c.ox) * f);
    const float vy = float((double(c.y) - c.oy) * f);
    const float x = float(double(c.x) + vx);
    const float y = float(double(c.y) + vy + Gravity);
    const float oy =
        c.lifted ? float(double(c.y) - LiftFactor * ((400.0 - y) / 10.0) * (1.0 / c.mass)) : c.y;
    // The damped motion is rounded once, from double: floats an ulp apart
    // print alike, so it is shown in hex too.
    EXPECT_EQ(p.VX, vx) << std::hexfloat << p.VX << " for " << vx;
    EXPECT_EQ(p.VY, vy) << std::hexfloat << p.VY << " for " << vy << "; gravity is not part of VY";
    EXPECT_EQ(p.X, x);
    EXPECT_EQ(p.Y, y);
    EXPECT_EQ(p.OX, c.x);
    EXPECT_EQ(p.OY, oy);
    EXPECT_EQ(p.Collided, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointStepIntegration,
    testing::Values(
        IntegrationCase{"AboveTheWater", 100, 100, 98, 99, 1, false, false},
        IntegrationCase{"InTheWater", 100, 450, 98, 449, 3, true, true},
        // 0.995 - 0.01 formed in double is not a float: a motion of 3.75
        // damped by the float nearest it comes out one ulp larger.
        IntegrationCase{"InTheWaterDampedByTheDoubleFactor", 100, 450, 96.25f, 449, 3, true, true},
        // Strictly below 400 counts as water: the line itself is air...
        IntegrationCase{"StartingOnTheWaterLine", 100, 400, 98, 400, 1, false, true},
        // ...and the damping goes by where the step starts, the lift by where it ends.
        IntegrationCase{"CrossingDownwards", 100, 399.5f, 100, 398.5f, 2, false, true},
        IntegrationCase{"LeavingUpwards", 100, 400.5f, 100, 401.5f, 2, true, false}),
    [](const testing::TestParamInfo<IntegrationCase>& info) { return info.param.name; });

template <class S>
demo::Verlet<typename S::Real> StepOnce(typename S::Real x, typename S::Real y,
                                        typename S::Real ox, typename S::Real oy) {
    fake::RecordingPlatform gfx;
    demo::World<S> w(gfx);
    auto& p = demo::Verlet<typename S::Real>::Create(w, x, y, 1, 1, 1, 1, ox - x, oy - y, 1);
    demo::UpdateVerlets(w);
    return p;
}

TEST(PointStepIntegration, GravityOfEachProgram) {
    EXPECT_EQ(StepOnce<Jointsim>(100, 100, 100, 100).Y, float(100 + double(0.1f)));
    EXPECT_EQ(StepOnce<JointsimC>(100, 100, 100, 100).Y, float(100 + double(0.1f)));
    EXPECT_EQ(StepOnce<JointsimB>(100, 100, 100, 100).Y, float(100 + double(0.2f)));
    // The float 0.1 widened, not the double 0.1: 100 plus it is exact in double.
    EXPECT_EQ(StepOnce<JointsimA>(100, 100, 100, 100).Y, 100 + 0.10000000149011612);
}

TEST(PointStepIntegration, DoublePointsKeepTheirMotionInDouble) {
    const PointA p = StepOnce<JointsimA>(100, 100, 98, 100);
    EXPECT_EQ(p.VX, 2 * 0.9950000047683716);
    EXPECT_EQ(p.X, 100 + 2 * 0.9950000047683716);
    EXPECT_EQ(p.OX, 100);
}

// A lone point left in the water settles where the lift, 0.1 x depth / 10 /
// mass a step, balances gravity g after the water's damping: 100 g m / 0.985
// below the line, about 10.15 m where g is 0.1. Float positions round every
// step, which leaves a jitter of a few ulps and a bias that the weak lift of
// a heavy point turns into a few hundredths of a pixel.
template <class S>
void ExpectSettlesAtItsDepth(float mass, double tolerance) {
    fake::RecordingPlatform gfx;
    gfx.recording = false;
    demo::World<S> w(gfx);
    const double expectedDepth = 10 * double(S::gravity) * mass / (LiftFactor * WaterDamping);
    // Started a little above its depth, so it swings about it on the way.
    auto& p = AddPoint(w, 400, 395 + expectedDepth, 1, mass);
    for (int i = 0; i < 3000; ++i) demo::UpdateVerlets(w);
    EXPECT_NEAR(double(p.Y) - 400, expectedDepth, tolerance) << S::name << ", mass " << mass;
    const double settled = p.Y;
    demo::UpdateVerlets(w);
    EXPECT_NEAR(double(p.Y), settled, tolerance / 10) << S::name << " still moving";
}

TEST(PointStepIntegration, LonePointSettlesWhereTheLiftBalancesGravity) {
    ExpectSettlesAtItsDepth<Jointsim>(5, 0.03);  // about 50.76
    ExpectSettlesAtItsDepth<Jointsim>(1, 0.01);
    ExpectSettlesAtItsDepth<Jointsim>(14, 0.07);
    ExpectSettlesAtItsDepth<JointsimB>(5, 0.03);
    ExpectSettlesAtItsDepth<JointsimA>(5, 1e-6);
}

// --- Contacts ---------------------------------------------------------------------

struct ContactCase {
    std::string name;
    float qx, qy, qSiz;
    int qId, qActive;
    float px1, py1, qx1, qy1;  // after P's contact test
};

std::ostream& operator<<(std::ostream& os, const ContactCase& c) { return os << c.name; }

class PointContacts : public testing::TestWithParam<ContactCase> {};

// P (body 1, radius 20) at (100, 100) against one Q.
TEST_P(PointContacts, PushByTheWholeOverlapMovingPositionsOnly) {
    const ContactCase& c = GetParam();
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& p = Point::Create(w, 100, 100, 20, 1, 1, 1, -3, 2, 1);
    Point& q = Point::Create(w, c.qx, c.qy, c.qSiz, 1, c.qId, c.qActive, 4, -5, 1);
    demo::CollidePoint(w, p);
    EXPECT_FLOAT_EQ(p.X, c.px1);
    EXPECT_FLOAT_EQ(p.Y, c.py1);
    EXPECT_FLOAT_EQ(q.X, c.qx1);
    EXPECT_FLOAT_EQ(q.Y, c.qy1);
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(q.X) &&
                std::isfinite(q.Y));
    EXPECT_EQ(p.OX, 97) << "a push leaves the previous position";
    EXPECT_EQ(p.OY, 102);
    EXPECT_EQ(q.OX, c.qx + 4);
    EXPECT_EQ(q.OY, c.qy - 5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointContacts,
    testing::Values(
        // d 36 < r 40: each moves 4 away, leaving them 44 apart.
        ContactCase{"BothActiveSideBySide", 136, 100, 20, 2, 1, 96, 100, 140, 100},
        ContactCase{"BothActiveOneAboveTheOther", 100, 136, 20, 2, 1, 100, 96, 100, 140},
        // d 30 along (18, 24): the overlap 10 splits as (6, 8).
        ContactCase{"BothActiveAslant", 118, 124, 20, 2, 1, 94, 92, 124, 132},
        // r is the sum of the two radii, 30: d 25 leaves an overlap of 5.
        ContactCase{"UnequalRadii", 125, 100, 10, 2, 1, 95, 100, 130, 100},
        ContactCase{"FixedQStaysPutAndPEndsRApart", 136, 100, 20, 2, 0, 96, 100, 136, 100},
        ContactCase{"SameBodyNeverPushed", 110, 100, 20, 1, 1, 100, 100, 110, 100},
        ContactCase{"ExactlyRApartNotPushed", 140, 100, 20, 2, 1, 100, 100, 140, 100},
        ContactCase{"CoincidentCentresNotPushed", 100, 100, 20, 2, 1, 100, 100, 100, 100}),
    [](const testing::TestParamInfo<ContactCase>& info) { return info.param.name; });

TEST(PointContacts, EachPairSeesWhereThePairsBeforeItLeftThePoints) {
    // P between two points 36 away on either side: the left pair pushes P to
    // 104 first, so the right pair finds them 32 apart, not 36.
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& left = AddPoint(w, 64.0f, 100.0f, 20, 1, 2);
    Point& p = AddPoint(w, 100.0f, 100.0f, 20, 1, 1);
    Point& right = AddPoint(w, 136.0f, 100.0f, 20, 1, 3);
    demo::CollidePoint(w, p);
    EXPECT_EQ(left.X, 60);
    EXPECT_EQ(p.X, 96);
    EXPECT_EQ(right.X, 144);
}

TEST(PointContacts, DoublePointsRoundTheDifferencesToFloatFirst) {
    // dx = -36 + 2^-30 rounds to -36, so the push is exactly 4 and P keeps
    // its extra 2^-30.
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> w(gfx);
    PointA& p = AddPoint(w, 100 + 0x1p-30, 100.0, 20, 1, 1);
    PointA& q = AddPoint(w, 136.0, 100.0, 20, 1, 2);
    demo::CollidePoint(w, p);
    EXPECT_EQ(p.X, 96 + 0x1p-30);
    EXPECT_EQ(q.X, 140);
}

TEST(PointContacts, AnEarlierPointIsMovedByALaterOnesContactAfterItWasDrawnAndPicked) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& first = AddPoint(w, 100.0f, 100.0f, 20, 1, 1);
    // Coming left fast: its step ends 30.35 from the first point.
    Point& second = Point::Create(w, 200, 100, 20, 1, 2, 1, 70, 0, 1);
    const float firstY = float(100 + Gravity);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 0;
    demo::UpdateVerlets(w);

    const float secondX = float(200 + float(-70 * AirDamping));
    const double overlap = 40 - double(float(double(secondX) - 100));
    EXPECT_EQ(first.X, float(100 - overlap));
    EXPECT_EQ(second.X, float(double(secondX) + overlap));
    EXPECT_EQ(first.Y, firstY);
    EXPECT_EQ(first.OX, 100) << "the push leaves the previous position";
    const auto ovals = gfx.find("drawOval");
    ASSERT_EQ(ovals.size(), 2u);
    EXPECT_EQ(ovals[0]->args[0], 80) << "drawn before the later point pushed it";
    // Picked where its own step left it: 100.1 below the mouse, the later
    // point being farther.
    EXPECT_EQ(w.Selected, &first);
    EXPECT_EQ(w.NearestDist, firstY);
}

// --- Water lift --------------------------------------------------------------------

TEST(WaterLift, RaisesThePreviousPositionByOneHundredthOfTheDepthOverTheMass) {
    struct Case {
        float y, mass, expectedOY;
    };
    const Case cases[] = {
        {450, 5, 450.1f},  // 0.01 x 50 / 5
        {450, 1, 450.5f},
        {500, 2, 500.5f},
        {400, 1, 400},  // on the line: no lift
        {300, 1, 300},
    };
    for (const Case& c : cases) {
        Point p;
        p.Y = c.y;
        p.OY = c.y;
        p.mass = c.mass;
        demo::Lift(p);
        EXPECT_EQ(p.OY, c.expectedOY) << "Y " << c.y << ", mass " << c.mass;
        EXPECT_EQ(p.Y, c.y);
    }
}

// --- Window edges ------------------------------------------------------------------

struct EdgeCase {
    std::string name;
    float x, y, siz;
    float x1, ox1, y1, oy1;  // the point had OX = x - 1, OY = y - 1 before
};

std::ostream& operator<<(std::ostream& os, const EdgeCase& c) { return os << c.name; }

class WindowEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(WindowEdges, KeepThePointInsideByItsRadius) {
    const EdgeCase& c = GetParam();
    Point p;
    p.X = c.x;
    p.Y = c.y;
    p.OX = c.x - 1;
    p.OY = c.y - 1;
    p.Siz = c.siz;
    demo::StopAtEdges(p);
    EXPECT_EQ(p.X, c.x1);
    EXPECT_EQ(p.OX, c.ox1);
    EXPECT_EQ(p.Y, c.y1);
    EXPECT_EQ(p.OY, c.oy1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowEdges,
    testing::Values(
        // The position past the edge becomes the previous one: the overshoot
        // is the next motion back in.
        EdgeCase{"Right", 783, 100, 20, 780, 783, 100, 99},
        EdgeCase{"TouchingRight", 780, 100, 20, 780, 779, 100, 99},
        EdgeCase{"Left", 17, 100, 20, 20, 17, 100, 99},
        EdgeCase{"TouchingLeft", 20, 100, 20, 20, 19, 100, 99},
        EdgeCase{"Floor", 100, 590, 20, 100, 99, 580, 590},
        EdgeCase{"TouchingFloor", 100, 580, 20, 100, 99, 580, 579},
        EdgeCase{"CornerRightAndFloor", 790, 595, 20, 780, 790, 580, 595},
        EdgeCase{"CornerLeftAndFloor", 10, 595, 20, 20, 10, 580, 595},
        // Wider than half the window both side tests hold: the right acts alone.
        EdgeCase{"BothSidesRightOnly", 400, 100, 450, 350, 400, 100, 99},
        EdgeCase{"NoTopEdge", 100, -100, 21.333334f, 100, 99, -100, -101}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(WindowEdges, DoublePointsStopAtTheDoubleEdgePosition) {
    PointA p;
    p.X = 795;
    p.OX = 794;
    p.Siz = 10.666667f;
    demo::StopAtEdges(p);
    EXPECT_EQ(p.X, 800 - double(10.666667f));
    EXPECT_NE(p.X, double(float(800 - double(10.666667f))));
    EXPECT_EQ(p.OX, 795);
}

TEST(WindowEdges, AStoppedPointMovesBackByItsDampedOvershoot) {
    for (const float y : {100.0f, 450.0f}) {
        fake::RecordingPlatform gfx;
        demo::World<Jointsim> w(gfx);
        Point& p = AddPoint(w, 783.0f, y, 20, 1, 1);
        demo::UpdateVerlets(w);
        EXPECT_EQ(p.X, 780) << "at y " << y;
        EXPECT_EQ(p.OX, 783);
        demo::UpdateVerlets(w);
        const double f = y > 400 ? WaterDamping : AirDamping;
        EXPECT_EQ(p.X, float(780 + double(float(-3 * f)))) << "at y " << y;
        EXPECT_NEAR(p.X, 780 - 3 * (y > 400 ? 0.985 : 0.995), 1e-4);
    }
}

TEST(WindowEdges, TheFloorsPreviousPositionReplacesThatStepsLift) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& p = AddPoint(w, 100.0f, 590.0f, 20, 1, 1);
    demo::UpdateVerlets(w);
    EXPECT_EQ(p.Y, 580);
    EXPECT_EQ(p.OY, float(590 + Gravity)) << "the lift of about 1.9 is overwritten";
}

TEST(WindowEdges, APointRestingOnTheFloorStaysThereWhateverItsMass) {
    for (const float mass : {1.0f, 7.0f, 19.5f}) {
        fake::RecordingPlatform gfx;
        gfx.recording = false;
        demo::World<Jointsim> w(gfx);
        Point& p = AddPoint(w, 100.0f, 580.0f, 20, mass, 1);
        for (int i = 0; i < 200; ++i) {
            demo::UpdateVerlets(w);
            ASSERT_EQ(p.Y, 580) << "mass " << mass << ", step " << i;
        }
    }
}

TEST(WindowEdges, APointAboveTheWindowFallsFreely) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& p = AddPoint(w, 100.0f, -100.0f, 21.333334f, 1, 1);
    demo::UpdateVerlets(w);
    EXPECT_EQ(p.Y, float(-100 + Gravity));
    EXPECT_EQ(p.OY, -100);
}

// --- The pick ----------------------------------------------------------------------

// 99.9 plus the step's gravity rounds to exactly 100, which keeps the
// distances to the mouse exact.
constexpr float JustAbove100 = 99.9f;

TEST(Pick, TakesTheFirstOfTheNearestAndKeepsItUntilAPointIsStrictlyNearer) {
    ASSERT_EQ(float(double(JustAbove100) + Gravity), 100.0f);
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    // One body, so they overlap without pushing; 30, 20 and 20 from the mouse.
    AddPoint(w, 130.0f, JustAbove100, 20, 1, 1);
    Point& second = AddPoint(w, 80.0f, JustAbove100, 20, 1, 1);
    AddPoint(w, 120.0f, JustAbove100, 20, 1, 1);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 100;
    demo::UpdateVerlets(w);
    EXPECT_EQ(w.Selected, &second);
    EXPECT_EQ(w.NearestDist, 20);

    // Now every point is farther than 20: nothing changes, though the
    // selected point has moved away.
    gfx.input.mouseY = 130;
    demo::UpdateVerlets(w);
    EXPECT_EQ(w.Selected, &second);
    EXPECT_EQ(w.NearestDist, 20);
}

TEST(Pick, StartsFromTheDistanceHeldAtEntry) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    AddPoint(w, 120.0f, JustAbove100, 20, 1, 1);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 100;
    w.NearestDist = 20;
    demo::UpdateVerlets(w);
    EXPECT_EQ(w.Selected, nullptr) << "20 is not nearer than 20";
    w.NearestDist = 20.5f;
    demo::UpdateVerlets(w);
    EXPECT_EQ(w.Selected, &w.VerletList.front());
}

TEST(Pick, NeverTakesAFixedPoint) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    AddPoint(w, 100.0f, 100.0f, 0, 1, 0, 0);  // right under the mouse
    Point& active = AddPoint(w, 150.0f, JustAbove100, 5, 1, 1);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 100;
    demo::UpdateVerlets(w);
    EXPECT_EQ(w.Selected, &active);
    EXPECT_EQ(w.NearestDist, 50);
}

TEST(Pick, AsksWhereTheMouseIsForEveryPointItConsiders) {
    // The mouse moves between queries: 50 right of the first point when it is
    // measured, 10 right of the second when that one is.
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    AddPoint(w, 100.0f, JustAbove100, 5, 1, 1);
    AddPoint(w, 200.0f, 100.0f, 0, 1, 0, 0);  // fixed: not considered
    Point& third = AddPoint(w, 300.0f, JustAbove100, 5, 1, 1);
    const int mouseAt[] = {150, 310};
    int queries = 0;
    gfx.input.mouseY = 100;
    gfx.beforeMouseX = [&](fake::RecordingPlatform& g) {
        g.input.mouseX = mouseAt[queries < 2 ? queries : 1];
        ++queries;
    };
    demo::UpdateVerlets(w);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(w.Selected, &third);
    EXPECT_EQ(w.NearestDist, 10);
}

TEST(Pick, DoublePointsMeasureInDouble) {
    // 1 - 2^-30 from the mouse: rounded to float it would tie the held 1.
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> w(gfx);
    PointA& p = AddPoint(w, 101 - 0x1p-30, 0.0, 1, 1, 1);
    gfx.input.mouseX = 100;
    gfx.input.mouseY = 0;
    w.NearestDist = 1;
    demo::Pick(w, p);
    EXPECT_EQ(w.Selected, &p);
    EXPECT_EQ(w.NearestDist, 1.0f) << "stored as float";
}

}  // namespace
