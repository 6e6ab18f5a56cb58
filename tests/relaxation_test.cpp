// The stick relaxation: how one pass shares a stick's correction between its
// ends, softened and full passes, the order in which sticks that share a
// point see each other's moves, and the stick lines that two programs draw
// after every stick in every pass.
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "demo/relaxation.h"
#include "demo/settings.h"
#include "demo/world.h"
#include "tests/recording_platform.h"

namespace {

using demo::Jointsim;
using demo::JointsimA;
using demo::JointsimB;
using demo::JointsimC;
using Point = demo::Verlet<float>;
using Stick = demo::Constraint<float>;

// Programs cut down to their first pass, or to their softened passes.
struct OneFullPass : Jointsim {
    static constexpr int relaxPasses = 1;
    static constexpr int softenedPasses = 0;
};
struct OneSoftenedPass : Jointsim {
    static constexpr int relaxPasses = 1;
};
struct OneSoftenedPassB : JointsimB {
    static constexpr int relaxPasses = 1;
};
struct OneFullPassA : JointsimA {
    static constexpr int relaxPasses = 1;
};
struct SoftenedPassesOnly : Jointsim {
    static constexpr int relaxPasses = 4;
};

struct End {
    float x, y;
    float mass = 1;
    int active = 1;
};

enum class Pass { Full, Softened, SoftenedB };

struct StickCase {
    std::string name;
    Pass pass;
    End v1, v2;
    float length;
    float x1, y1, x2, y2;  // the ends after the pass
};

std::ostream& operator<<(std::ostream& os, const StickCase& c) { return os << c.name; }

template <class S>
demo::Verlet<typename S::Real>& AddEnd(demo::World<S>& w, const End& e) {
    return demo::Verlet<typename S::Real>::Create(w, e.x, e.y, 1, e.mass, 1, e.active, 0, 0, 1);
}

template <class S>
void RelaxOneStick(const StickCase& c) {
    fake::RecordingPlatform gfx;
    demo::World<S> w(gfx);
    Point& a = AddEnd(w, c.v1);
    Point& b = AddEnd(w, c.v2);
    Stick::Create(w, a, b, c.length);
    demo::UpdateConstraints(w);
    EXPECT_FLOAT_EQ(a.X, c.x1);
    EXPECT_FLOAT_EQ(a.Y, c.y1);
    EXPECT_FLOAT_EQ(b.X, c.x2);
    EXPECT_FLOAT_EQ(b.Y, c.y2);
    EXPECT_TRUE(std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(b.X) &&
                std::isfinite(b.Y));
}

class OnePass : public testing::TestWithParam<StickCase> {};

TEST_P(OnePass, MovesTheEndsAlongTheStickByTheOtherEndsShare) {
    const StickCase& c = GetParam();
    switch (c.pass) {
        case Pass::Full: RelaxOneStick<OneFullPass>(c); break;
        case Pass::Softened: RelaxOneStick<OneSoftenedPass>(c); break;
        case Pass::SoftenedB: RelaxOneStick<OneSoftenedPassB>(c); break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnePass,
    testing::Values(
        StickCase{"AtItsRestLength", Pass::Full, {0, 0}, {10, 0}, 10, 0, 0, 10, 0},
        StickCase{"EqualMassesTooLong", Pass::Full, {0, 0}, {12, 0}, 10, 1, 0, 11, 0},
        // Each end moves by the other end's share of the mass: 1/6 and 5/6 of 6.
        StickCase{"HeavyFirstEnd", Pass::Full, {0, 0, 5}, {16, 0, 1}, 10, 1, 0, 11, 0},
        StickCase{"HeavySecondEnd", Pass::Full, {0, 0, 1}, {16, 0, 5}, 10, 5, 0, 15, 0},
        // 15 long along (3, 4): each end moves 2.5, that is (1.5, 2).
        StickCase{"Aslant", Pass::Full, {0, 0}, {9, 12}, 10, 1.5f, 2, 7.5f, 10},
        StickCase{"TooShort", Pass::Full, {0, 0}, {8, 0}, 10, -1, 0, 9, 0},
        StickCase{"FirstEndFixed", Pass::Full, {0, 0, 1, 0}, {12, 0}, 10, 0, 0, 11, 0},
        StickCase{"SecondEndFixed", Pass::Full, {0, 0}, {12, 0, 1, 0}, 10, 1, 0, 12, 0},
        StickCase{"BothEndsFixed", Pass::Full, {0, 0, 1, 0}, {12, 0, 1, 0}, 10, 0, 0, 12, 0},
        StickCase{"EndsOnTheSameSpot", Pass::Full, {5, 5}, {5, 5}, 10, 5, 5, 5, 5},
        // A softened pass removes a fifth of the excess, a quarter in jointsim-b.
        StickCase{"Softened", Pass::Softened, {0, 0}, {15, 0}, 10, 0.5f, 0, 14.5f, 0},
        StickCase{"SoftenedInB", Pass::SoftenedB, {0, 0}, {18, 0}, 10, 1, 0, 17, 0}),
    [](const testing::TestParamInfo<StickCase>& info) { return info.param.name; });

// One call on a lone stick 15 long of rest length 10; the ends' x.
template <class S>
std::pair<float, float> RelaxFifteenToTen() {
    fake::RecordingPlatform gfx;
    demo::World<S> w(gfx);
    Point& a = AddEnd(w, {0, 0});
    Point& b = AddEnd(w, {15, 0});
    Stick::Create(w, a, b, 10);
    demo::UpdateConstraints(w);
    EXPECT_EQ(a.Y, 0);
    EXPECT_EQ(b.Y, 0);
    EXPECT_TRUE(gfx.calls.empty()) << S::name << " draws no sticks";
    return {a.X, b.X};
}

TEST(WholeCall, ALoneStickKeepsAFifthLessEachSoftenedPassThenReachesItsRestLength) {
    const auto [a4, b4] = RelaxFifteenToTen<SoftenedPassesOnly>();
    EXPECT_NEAR(b4 - a4, 10 + 5 * 0.8 * 0.8 * 0.8 * 0.8, 1e-5) << "12.048 after pass 4";
    EXPECT_FLOAT_EQ(a4 + b4, 15) << "equal masses: the middle stays";
    const auto [a, b] = RelaxFifteenToTen<Jointsim>();
    EXPECT_NEAR(b - a, 10, 1e-5);
    const auto [ac, bc] = RelaxFifteenToTen<JointsimC>();
    EXPECT_EQ(ac, a) << "jointsim-c relaxes as jointsim does";
    EXPECT_EQ(bc, b);
}

// Each stick shares its correction by its own ends' masses, though the
// weights are worked out once: two sticks of opposite mass ratios in one
// call, then a third added afterwards, as a dropped box adds its sticks.
TEST(WholeCall, EachStickSharesByItsOwnMasses) {
    fake::RecordingPlatform gfx;
    demo::World<OneFullPass> w(gfx);
    Point& a1 = AddEnd(w, {0, 0, 5});
    Point& a2 = AddEnd(w, {16, 0, 1});
    Point& b1 = AddEnd(w, {0, 100, 1});
    Point& b2 = AddEnd(w, {16, 100, 5});
    Stick::Create(w, a1, a2, 10);
    Stick::Create(w, b1, b2, 10);
    demo::UpdateConstraints(w);
    // Each end moves by the other end's share of the excess 6.
    EXPECT_FLOAT_EQ(a1.X, 1) << "heavy first end: 1/6 of the excess";
    EXPECT_FLOAT_EQ(a2.X, 11) << "light second end: 5/6 of the excess";
    EXPECT_FLOAT_EQ(b1.X, 5) << "light first end, by the second stick's own masses";
    EXPECT_FLOAT_EQ(b2.X, 15) << "heavy second end, by the second stick's own masses";

    Point& c1 = AddEnd(w, {0, 200, 3});
    Point& c2 = AddEnd(w, {12, 200, 1});
    Stick::Create(w, c1, c2, 10);
    demo::UpdateConstraints(w);
    EXPECT_FLOAT_EQ(c1.X, 0.5f) << "a stick added after a call, by its own masses";
    EXPECT_FLOAT_EQ(c2.X, 10.5f) << "a stick added after a call, by its own masses";
}

TEST(WholeCall, ChangesOnlyPositions) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& a = Point::Create(w, 0, 0, 1, 2, 1, 1, 3, -4, 1);
    Point& b = Point::Create(w, 20, 5, 1, 3, 1, 1, -6, 7, 1);
    a.VX = 0.5f;
    a.VY = -0.25f;
    b.VX = 2;
    b.VY = 1;
    Stick::Create(w, a, b, 10);
    demo::UpdateConstraints(w);
    EXPECT_NE(a.X, 0) << "the stick was too long";
    EXPECT_EQ(a.OX, 3);
    EXPECT_EQ(a.OY, -4);
    EXPECT_EQ(a.VX, 0.5f);
    EXPECT_EQ(a.VY, -0.25f);
    EXPECT_EQ(b.OX, 14);
    EXPECT_EQ(b.OY, 12);
    EXPECT_EQ(b.VX, 2);
    EXPECT_EQ(b.VY, 1);
    EXPECT_EQ(w.ConstraintList.front().Length, 10) << "the rest length never changes";
}

TEST(WholeCall, DoublePointsKeepTheirPositionsButDifferencesAreRoundedToFloat) {
    // dx = -12 - 2^-30 rounds to -12, so each end moves exactly 1 and the
    // second keeps its extra 2^-30.
    fake::RecordingPlatform gfx;
    demo::World<OneFullPassA> w(gfx);
    auto& a = demo::Verlet<double>::Create(w, 0, 0, 1, 1, 1, 1, 0, 0, 1);
    auto& b = demo::Verlet<double>::Create(w, 12 + 0x1p-30, 0, 1, 1, 1, 1, 0, 0, 1);
    demo::Constraint<double>::Create(w, a, b, 10);
    demo::UpdateConstraints(w);
    EXPECT_EQ(a.X, 1);
    EXPECT_EQ(b.X, 11 + 0x1p-30);
}

struct SharedPointCase {
    std::string name;
    bool leftStickFirst;
    float a, b, c;  // x of the three points after one full pass
};

std::ostream& operator<<(std::ostream& os, const SharedPointCase& c) { return os << c.name; }

class SharedPoint : public testing::TestWithParam<SharedPointCase> {};

// Points at 0, 12 and 24 on two sticks of rest length 10 that share the
// middle point: the later stick starts from where the earlier one left it.
TEST_P(SharedPoint, TheLaterStickSeesTheEarlierOnesMove) {
    const SharedPointCase& c = GetParam();
    fake::RecordingPlatform gfx;
    demo::World<OneFullPass> w(gfx);
    Point& a = AddEnd(w, {0, 0});
    Point& b = AddEnd(w, {12, 0});
    Point& d = AddEnd(w, {24, 0});
    if (c.leftStickFirst) {
        Stick::Create(w, a, b, 10);
        Stick::Create(w, b, d, 10);
    } else {
        Stick::Create(w, b, d, 10);
        Stick::Create(w, a, b, 10);
    }
    demo::UpdateConstraints(w);
    EXPECT_FLOAT_EQ(a.X, c.a);
    EXPECT_FLOAT_EQ(b.X, c.b);
    EXPECT_FLOAT_EQ(d.X, c.c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedPoint,
    testing::Values(
        // 0-12 becomes 1-11; then 11-24, 13 long, becomes 12.5-22.5.
        SharedPointCase{"LeftStickFirst", true, 1, 12.5f, 22.5f},
        // 12-24 becomes 13-23; then 0-13 becomes 1.5-11.5.
        SharedPointCase{"RightStickFirst", false, 1.5f, 11.5f, 23}),
    [](const testing::TestParamInfo<SharedPointCase>& info) { return info.param.name; });

// --- Stick lines -------------------------------------------------------------------

// Two separate sticks: 12 long and 8 long, both of rest length 10.
template <class S>
void AddTwoSticks(demo::World<S>& w) {
    using C = demo::Constraint<typename S::Real>;
    auto& a = AddEnd(w, {0, 0});
    auto& b = AddEnd(w, {12, 0});
    auto& c = AddEnd(w, {0, 100});
    auto& d = AddEnd(w, {8, 100});
    C::Create(w, a, b, 10);
    C::Create(w, c, d, 10);
}

std::vector<std::vector<double>> Lines(const fake::RecordingPlatform& gfx) {
    std::vector<std::vector<double>> lines;
    for (const fake::Call& c : gfx.calls) {
        EXPECT_EQ(c.op, "drawLine") << "the relaxation draws lines and sets nothing";
        lines.push_back(c.args);
    }
    return lines;
}

TEST(StickLines, JointsimBDrawsEachStickAfterItsMovesInEachOfSixPasses) {
    fake::RecordingPlatform gfx;
    demo::World<JointsimB> w(gfx);
    AddTwoSticks(w);
    demo::UpdateConstraints(w);
    // Passes 1 and 2 take a quarter of the excess, the rest all of it.
    const std::vector<std::vector<double>> expected = {
        {0.25, 0, 11.75, 0},      {-0.25, 100, 8.25, 100},
        {0.4375, 0, 11.5625, 0},  {-0.4375, 100, 8.4375, 100},
        {1, 0, 11, 0},            {-1, 100, 9, 100},
        {1, 0, 11, 0},            {-1, 100, 9, 100},
        {1, 0, 11, 0},            {-1, 100, 9, 100},
        {1, 0, 11, 0},            {-1, 100, 9, 100}};
    EXPECT_EQ(Lines(gfx), expected);
}

TEST(StickLines, JointsimADrawsEachStickAfterItsMovesInEachOfEightFullPasses) {
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> w(gfx);
    AddTwoSticks(w);
    demo::UpdateConstraints(w);
    std::vector<std::vector<double>> expected;
    for (int pass = 0; pass < 8; ++pass) {
        expected.push_back({1, 0, 11, 0});
        expected.push_back({-1, 100, 9, 100});
    }
    EXPECT_EQ(Lines(gfx), expected);
}

TEST(StickLines, AStickWithBothEndsFixedIsStillDrawnOnceAPass) {
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> a(gfx);
    auto& a1 = AddEnd(a, {0, 0, 1, 0});
    auto& a2 = AddEnd(a, {12, 0, 1, 0});
    demo::Constraint<double>::Create(a, a1, a2, 10);
    demo::UpdateConstraints(a);
    EXPECT_EQ(Lines(gfx), std::vector<std::vector<double>>(8, {0, 0, 12, 0}));

    fake::RecordingPlatform gfxB;
    demo::World<JointsimB> b(gfxB);
    Point& b1 = AddEnd(b, {0, 0, 1, 0});
    Point& b2 = AddEnd(b, {12, 0, 1, 0});
    Stick::Create(b, b1, b2, 10);
    demo::UpdateConstraints(b);
    EXPECT_EQ(Lines(gfxB), std::vector<std::vector<double>>(6, {0, 0, 12, 0}));
}

TEST(StickLines, NoneInTheOtherPrograms) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    demo::World<JointsimC> c(gfx);
    AddTwoSticks(w);
    AddTwoSticks(c);
    demo::UpdateConstraints(w);
    demo::UpdateConstraints(c);
    EXPECT_TRUE(gfx.calls.empty());
}

TEST(StickLines, AnEmptyListDrawsNothing) {
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> a(gfx);
    demo::World<JointsimB> b(gfx);
    demo::UpdateConstraints(a);
    demo::UpdateConstraints(b);
    EXPECT_TRUE(gfx.calls.empty());
}

}  // namespace
