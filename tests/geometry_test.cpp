// Where a line crosses a circle, and how a circle's centre is pushed off a
// contact point. The expected values are worked out by hand from the line
// y = m x + c0 and the quadratic in x, with each stored value rounded to
// float where the algorithm stores it.
#include <cmath>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/geometry.h"

namespace {

using demo::LineCircleIntersect;
using demo::PointPair;
using demo::PushCircleOut;

struct CrossingCase {
    std::string name;
    PointPair p1, p2, centre;
    float r;
    std::vector<PointPair> expected;  // in the order the result gives them
};

std::ostream& operator<<(std::ostream& os, const CrossingCase& c) { return os << c.name; }

class LineCircleCrossings : public testing::TestWithParam<CrossingCase> {};

TEST_P(LineCircleCrossings, GivesTheCrossingsInOrder) {
    const CrossingCase& c = GetParam();
    const demo::Intersection got = LineCircleIntersect(c.p1, c.p2, c.centre, c.r);
    ASSERT_EQ(got.count, int(c.expected.size()));
    for (int i = 0; i < got.count; ++i) {
        // Bit for bit: the values are exact or rounded exactly as the steps
        // say. Floats an ulp apart print alike, so each is shown in hex too.
        EXPECT_EQ(got.points[i][0], c.expected[i][0])
            << "x of point " << i << ": " << std::hexfloat << got.points[i][0] << " for "
            << c.expected[i][0];
        EXPECT_EQ(got.points[i][1], c.expected[i][1])
            << "y of point " << i << ": " << std::hexfloat << got.points[i][1] << " for "
            << c.expected[i][1];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineCircleCrossings,
    testing::Values(
        // m 0, c0 500, B -600, D 64: the roots are 300 +- 4.
        CrossingCase{"BaseLineAndSmallCircle", {100, 500}, {700, 500}, {300, 497}, 5,
                     {{304, 500}, {296, 500}}},
        // m 0.75 and A 1.5625 are exact; D 156.25 gives the roots +-4.
        CrossingCase{"SlopedLineThroughTheCentre", {0, 0}, {4, 3}, {0, 0}, 5,
                     {{4, 3}, {-4, -3}}},
        // The line is unbounded: crossings left of the segment still count.
        CrossingCase{"CrossingsOutsideTheStretch", {100, 500}, {700, 500}, {50, 500}, 10,
                     {{60, 500}, {40, 500}}},
        CrossingCase{"Miss", {100, 500}, {700, 500}, {300, 480}, 5, {}},
        // D exactly 0: one point, its y from B, m and A.
        CrossingCase{"ExactTouch", {0, 5}, {10, 5}, {0, 0}, 5, {{0, 5}}},
        // The triangle's left side: m rounds to -0x1.555556p-2, so the roots
        // land a few ulps off the exact 256 and 250.
        CrossingCase{"RoundedSlope", {100, 500}, {400, 400}, {250, 440}, 10,
                     {{0x1.000014p+8f, 0x1.bffff8p+8f}, {0x1.f3ffd6p+7f, 0x1.c20006p+8f}}},
        // (160, 480) lies on the circle and on the exact line; the slope
        // rounded to float puts that crossing at (159.99998, 479.99997),
        // where a slope kept in double would give y 480.
        CrossingCase{"CrossingOfTheRoundedSlope", {100, 500}, {400, 400}, {160, 490}, 10,
                     {{0x1.3ffffep+7f, 0x1.dffffep+8f}, {0x1.34p+7f, 0x1.e1fffep+8f}}}),
    [](const testing::TestParamInfo<CrossingCase>& info) { return info.param.name; });

TEST(LineCircleIntersect, TwoPointsComeLargerXFirst) {
    // Every slope sign and both sides of the centre.
    const PointPair ends[][2] = {{{0, 0}, {10, 3}}, {{0, 10}, {10, 2}}, {{10, 2}, {0, 10}}};
    for (const auto& [p1, p2] : ends) {
        const auto got = LineCircleIntersect(p1, p2, {5, 5}, 8);
        ASSERT_EQ(got.count, 2);
        EXPECT_GE(got.points[0][0], got.points[1][0])
            << "line (" << p1[0] << ", " << p1[1] << ") - (" << p2[0] << ", " << p2[1] << ")";
    }
}

TEST(LineCircleIntersect, VerticalLineGivesOnePointThatIsNotANumber) {
    for (const PointPair centre : {PointPair{5, 5}, PointPair{0, 0}, PointPair{100, -3}}) {
        const auto got = LineCircleIntersect({5, 0}, {5, 10}, centre, 5);
        ASSERT_EQ(got.count, 1) << "centre (" << centre[0] << ", " << centre[1] << ")";
        EXPECT_TRUE(std::isnan(got.points[0][0])) << "x is " << got.points[0][0];
        EXPECT_TRUE(std::isnan(got.points[0][1])) << "y is " << got.points[0][1];
    }
    // Both ends on one spot: the slope is not a number either.
    const auto same = LineCircleIntersect({5, 5}, {5, 5}, {5, 5}, 5);
    ASSERT_EQ(same.count, 1);
    EXPECT_TRUE(std::isnan(same.points[0][0]));
    EXPECT_TRUE(std::isnan(same.points[0][1]));
}

struct PushCase {
    std::string name;
    float px, py, cx, cy, r;
    PointPair expected;
};

std::ostream& operator<<(std::ostream& os, const PushCase& c) { return os << c.name; }

class PushCircleOutCases : public testing::TestWithParam<PushCase> {};

TEST_P(PushCircleOutCases, MovesTheCentreToTheRadius) {
    const PushCase& c = GetParam();
    const PointPair got = PushCircleOut(c.px, c.py, c.cx, c.cy, c.r);
    EXPECT_EQ(got[0], c.expected[0]) << "x";
    EXPECT_EQ(got[1], c.expected[1]) << "y";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PushCircleOutCases,
    testing::Values(
        PushCase{"CentreAboveTheContact", 300, 500, 300, 497, 5, {300, 495}},
        PushCase{"CentreBelowTheContact", 300, 500, 300, 503, 5, {300, 505}},
        PushCase{"AwayAlongTheRay", 3, 4, 0, 0, 10, {-3, -4}},
        // Distance 0: no direction to push in, so the centre stays.
        PushCase{"CentreOnTheContact", 300, 500, 300, 500, 5, {300, 500}},
        // Distance equal to the radius is not closer than it.
        PushCase{"AlreadyAtTheRadius", 300, 500, 300, 495, 5, {300, 495}},
        PushCase{"FartherThanTheRadius", 300, 500, 300, 480, 5, {300, 480}},
        // 0 - (-1 / sqrt 2) * 5 in double, then rounded to float.
        PushCase{"Diagonal", 0, 0, 1, 1, 5,
                 {float(0.0 - (-1.0 / std::sqrt(2.0)) * 5.0),
                  float(0.0 - (-1.0 / std::sqrt(2.0)) * 5.0)}}),
    [](const testing::TestParamInfo<PushCase>& info) { return info.param.name; });

TEST(PushCircleOut, CentreThatIsNotANumberStaysAsItIs) {
    const PointPair got = PushCircleOut(300, 500, NAN, 497, 5);
    EXPECT_TRUE(std::isnan(got[0])) << "x is " << got[0];
    EXPECT_EQ(got[1], 497.0f);
}

}  // namespace
