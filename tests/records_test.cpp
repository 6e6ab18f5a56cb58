// Points, sticks and the lists that hold them: what Create stores, the rest
// length rule, counts that track the lists, creation order, and references
// that survive the lists' growth.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "demo/segments.h"
#include "demo/settings.h"
#include "demo/spawner.h"
#include "demo/world.h"
#include "tests/recording_platform.h"

namespace {

using Point = demo::Verlet<float>;
using Stick = demo::Constraint<float>;
using PointA = demo::Verlet<double>;
using StickA = demo::Constraint<double>;

// A default Point leaves every field 0 except active, which is 1; sticks and pictures start with
// null pointers and zero fields.
TEST(Records, ConstructedWithoutCreateEverythingIsZeroButActive) {
    const Point p;
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.OX, 0);
    EXPECT_EQ(p.OY, 0);
    EXPECT_EQ(p.VX, 0);
    EXPECT_EQ(p.VY, 0);
    EXPECT_EQ(p.Siz, 0);
    EXPECT_EQ(p.Collided, 0);
    EXPECT_EQ(p.ID, 0);
    EXPECT_EQ(p.mass, 0);
    EXPECT_EQ(p.active, 1) << "a point starts active";
    EXPECT_EQ(p.alpha, 0);

    const Stick s;
    EXPECT_EQ(s.v1, nullptr);
    EXPECT_EQ(s.v2, nullptr);
    EXPECT_EQ(s.Length, 0);
    EXPECT_EQ(s.Elasticity, 0);

    const demo::PhysicsImage<float> i;
    EXPECT_EQ(i.c, nullptr);
    EXPECT_FALSE(i.image) << "no picture";
    EXPECT_EQ(i.rotationoffset, 0);
    EXPECT_EQ(i.alph, 0);
    EXPECT_EQ(i.r, 0);
    EXPECT_EQ(i.g, 0);
    EXPECT_EQ(i.b, 0);
    EXPECT_EQ(i.sclx, 0);
    EXPECT_EQ(i.scly, 0);
    EXPECT_EQ(i.blend, 0);
}

TEST(VerletCreate, SetsEveryFieldAndPlacesThePreviousPositionByTheOffsets) {
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    // Create's numbers are x, y, size, mass, ID, active, the two offsets and alpha: the previous
    // position is x + 1 = 101 and y - 2 = 48, and the velocity starts at 0.
    const Point& p = Point::Create(w, 100, 50, 7.5f, 3, 9, 1, 1, -2, 0.25f);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Y, 50);
    EXPECT_EQ(p.OX, 101);
    EXPECT_EQ(p.OY, 48);
    EXPECT_EQ(p.VX, 0);
    EXPECT_EQ(p.VY, 0);
    EXPECT_EQ(p.Siz, 7.5f);
    EXPECT_EQ(p.Collided, 0);
    EXPECT_EQ(p.ID, 9);
    EXPECT_EQ(p.mass, 3);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.alpha, 0.25f);

    // active 0 makes this a fixed point.
    const Point& fixed = Point::Create(w, -4, 8, 0, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(fixed.active, 0);
    EXPECT_EQ(fixed.OX, fixed.X) << "offsets 0 start the point at rest";
    EXPECT_EQ(fixed.OY, fixed.Y);
}

TEST(VerletCreate, PreviousPositionIsRoundedToThePointsPrecision) {
    // 2^24 + 1 is the first integer a float cannot hold: it rounds to even.
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    // The x offset 1 would put OX at 2^24 + 1, so the float point ends with OX equal to X; the y
    // offset -1 is kept exactly.
    const Point& p = Point::Create(w, 16777216, 0, 1, 1, 1, 1, 1, -1, 0);
    EXPECT_EQ(p.OX, 16777216.0f);
    EXPECT_EQ(p.OY, -1.0f);

    demo::World<demo::JointsimA> a(gfx);
    // In double, 2^24 + 1 is held exactly, and OY equals the same sum of 0.1 and 2^-40 computed in
    // double, so nothing rounds away.
    const PointA& q = PointA::Create(a, 16777216, 0.1, 1, 1, 1, 1, 1, 0x1p-40, 0);
    EXPECT_EQ(q.OX, 16777217.0) << "double points keep the sum";
    EXPECT_EQ(q.OY, 0.1 + 0x1p-40);
}

// One row of the table: the two ends, the length handed to Create and the Length it must store.
struct RestLengthCase {
    std::string name;
    float x1, y1, x2, y2;
    float length;    // as given to Create
    float expected;  // Length stored
};

std::ostream& operator<<(std::ostream& os, const RestLengthCase& c) { return os << c.name; }

class RestLength : public testing::TestWithParam<RestLengthCase> {};

TEST_P(RestLength, FollowsTheLengthGivenOrTheEndsDistance) {
    const RestLengthCase& c = GetParam();
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    // Active 1 and zero offsets make the points free and at rest; only their places matter to the
    // rule.
    Point& a = Point::Create(w, c.x1, c.y1, 1, 1, 1, 1, 0, 0, 0);
    Point& b = Point::Create(w, c.x2, c.y2, 1, 1, 1, 1, 0, 0, 0);
    const Stick& s = Stick::Create(w, a, b, c.length);
    EXPECT_EQ(s.Length, c.expected) << "length given " << c.length;
    EXPECT_EQ(s.v1, &a);
    EXPECT_EQ(s.v2, &b);
    // Create sets no elasticity: it stays 0 whatever the length.
    EXPECT_EQ(s.Elasticity, 0);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The rows pin down the rule: a length of 0 or more is kept, while a negative length or NaN is
// replaced by the ends' distance, so the ends (0, 0) and (3, 4) give 5.
INSTANTIATE_TEST_SUITE_P(
    Table, RestLength,
    testing::Values(
        RestLengthCase{"ZeroIsKept", 0, 0, 3, 4, 0, 0},
        RestLengthCase{"PositiveIsKeptWhateverTheDistance", 0, 0, 5, 0, 10, 10},
        RestLengthCase{"MinusOneTakesTheDistance", 0, 0, 3, 4, -1, 5},
        RestLengthCase{"AnyNegativeTakesTheDistance", 3, 4, 0, 0, -0.5f, 5},
        RestLengthCase{"NotANumberTakesTheDistance", 0, 0, 3, 4, NaN, 5},
        RestLengthCase{"SameSpotGivesZero", 7, -2, 7, -2, -1, 0},
        // sqrt(2) in double, then stored as float.
        RestLengthCase{"DistanceIsStoredAsFloat", 0, 0, 1, 1, -1, float(1.4142135623730951)}),
    [](const testing::TestParamInfo<RestLengthCase>& info) { return info.param.name; });

TEST(RestLength, DoublePointsGiveTheDistanceOfTheirDoubleCoordinates) {
    // As floats both ends would lie at x = 1 and the stick would get 0.
    fake::RecordingPlatform gfx;
    demo::World<demo::JointsimA> w(gfx);
    // 1 + 2^-30 is exact in double, but a float keeps 23 fraction bits and would round it to 1;
    // the gap 2^-30 is a power of two, so it is stored exactly.
    PointA& a = PointA::Create(w, 1 + 0x1p-30, 0, 1, 1, 1, 1, 0, 0, 0);
    PointA& b = PointA::Create(w, 1, 0, 1, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(StickA::Create(w, a, b, -1).Length, 0x1p-30f);
}

TEST(Lists, CountsMatchTheListsAndWalksYieldCreationOrder) {
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    EXPECT_EQ(w.VerletCount, 0);
    EXPECT_EQ(w.ConstraintCount, 0);
    // VerletCount must agree with the list after each Create, not only at the end.
    for (int i = 0; i < 5; ++i) {
        Point::Create(w, float(i), 0, 1, 1, 1, 1, 0, 0, 0);
        EXPECT_EQ(w.VerletCount, i + 1);
        EXPECT_EQ(w.VerletCount, int(w.VerletList.size()));
    }
    for (int i = 0; i < 4; ++i) {
        // Stick i joins points i and i + 1 with rest length i, so the walk below can check both
        // ends and the order.
        Stick::Create(w, w.VerletList[i], w.VerletList[i + 1], float(i));
        EXPECT_EQ(w.ConstraintCount, i + 1);
        EXPECT_EQ(w.ConstraintCount, int(w.ConstraintList.size()));
    }
    int i = 0;
    for (const Point& p : w.VerletList) EXPECT_EQ(p.X, float(i++)) << "point " << i;
    i = 0;
    for (const Stick& s : w.ConstraintList) {
        EXPECT_EQ(s.Length, float(i)) << "stick " << i;
        EXPECT_EQ(s.v1, &w.VerletList[i]);
        EXPECT_EQ(s.v2, &w.VerletList[i + 1]);
        ++i;
    }
}

TEST(Lists, TriangleEndPointsComeFirstThenTheFirstBoxsCorners) {
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    // BuildTriangle adds six points and no sticks; its points are three spots, each listed twice,
    // as the table shows.
    demo::BuildTriangle(w);
    EXPECT_EQ(w.VerletCount, 6);
    EXPECT_EQ(w.ConstraintCount, 0);
    // The box adds four corners and six sticks, starting at its given spot (100, -100) and going
    // along x, then along y, then back, each side 21.333336 long.
    demo::CreateBox(w, 100, -100, 4, 3);
    EXPECT_EQ(w.VerletCount, 10);
    EXPECT_EQ(w.ConstraintCount, 6);
    ASSERT_EQ(w.VerletList.size(), 10u);
    const float expected[10][2] = {{100, 500}, {400, 400}, {700, 500}, {400, 400},
                                   {100, 500}, {700, 500}, {100, -100}, {121.333336f, -100},
                                   {121.333336f, -78.666664f}, {100, -78.666664f}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w.VerletList[i].X, expected[i][0]) << "point " << i;
        EXPECT_EQ(w.VerletList[i].Y, expected[i][1]) << "point " << i;
    }
}

TEST(Lists, ReferencesStayValidAsTheListsGrow) {
    // Sticks, pictures and the pick hold references into the lists: growing
    // them must never move what is already there.
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    Point& first = Point::Create(w, 12, 34, 5, 6, 7, 1, 0, 0, 0.5f);
    Point& second = Point::Create(w, 56, 78, 5, 6, 8, 1, 0, 0, 0.5f);
    Stick& stick = Stick::Create(w, first, second, -1);
    // 5000 more points and sticks make the lists grow many times, and each new stick ties a new
    // point to first.
    for (int i = 0; i < 5000; ++i) {
        Point& a = Point::Create(w, float(i), float(i), 1, 1, 100 + i, 1, 0, 0, 0);
        Stick::Create(w, a, first, 1);
    }
    // Two points and one stick were made before the loop, plus 5000 of each in it.
    ASSERT_EQ(w.VerletCount, 5002);
    ASSERT_EQ(w.ConstraintCount, 5001);
    // The first elements still sit where the references point, and their fields still read as they
    // were created.
    EXPECT_EQ(&w.VerletList.front(), &first);
    EXPECT_EQ(&w.VerletList[1], &second);
    EXPECT_EQ(&w.ConstraintList.front(), &stick);
    EXPECT_EQ(first.X, 12);
    EXPECT_EQ(first.ID, 7);
    EXPECT_EQ(stick.v1, &first);
    EXPECT_EQ(stick.v2, &second);
    EXPECT_EQ(stick.v2->Y, 78);
    EXPECT_EQ(w.ConstraintList.back().v2, &first);
}

}  // namespace
