// The triangle of fixed segments in jointsim's water and the pass that keeps
// points out of it: which points a segment pushes, where to, in what order,
// and the lines the pass draws.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/segments.h"
#include "demo/settings.h"
#include "tests/recording_platform.h"

namespace {

using World = demo::World<demo::Jointsim>;
using Point = demo::Verlet<float>;

// A test point of its own body, with a previous position that differs from
// its position so that a pass writing OX or OY would show.
Point& addPoint(World& w, float x, float y, float radius) {
    return Point::Create(w, x, y, radius, 1, 3, 1, 1.5f, -2.5f, 0);
}

TEST(Triangle, HasSixFixedEndPointsInSegmentOrder) {
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::BuildTriangle(w);

    EXPECT_EQ(w.VerletCount, 6);
    EXPECT_EQ(w.ConstraintCount, 0);
    ASSERT_EQ(w.VerletList.size(), 6u);
    const float ends[6][2] = {{100, 500}, {400, 400}, {700, 500},
                              {400, 400}, {100, 500}, {700, 500}};
    for (int i = 0; i < 6; ++i) {
        const Point& p = w.VerletList[i];
        SCOPED_TRACE("end point " + std::to_string(i));
        EXPECT_EQ(p.X, ends[i][0]);
        EXPECT_EQ(p.Y, ends[i][1]);
        EXPECT_EQ(p.OX, ends[i][0]);
        EXPECT_EQ(p.OY, ends[i][1]);
        EXPECT_EQ(p.Siz, 0.0f);
        EXPECT_EQ(p.mass, 1.0f);
        EXPECT_EQ(p.ID, 0);
        EXPECT_EQ(p.active, 0);
        EXPECT_EQ(p.alpha, 0.0f);
    }

    ASSERT_EQ(w.PolysegList.size(), 3u);
    const float segments[3][4] = {{100, 500, 400, 400}, {700, 500, 400, 400}, {100, 500, 700, 500}};
    for (int i = 0; i < 3; ++i) {
        const demo::polyseg& s = w.PolysegList[i];
        EXPECT_EQ((std::vector<float>{s.X1, s.Y1, s.X2, s.Y2}),
                  (std::vector<float>(segments[i], segments[i] + 4)))
            << "segment " << i;
    }
    EXPECT_TRUE(gfx.calls.empty()) << "building draws nothing";
}

struct PassCase {
    std::string name;
    float x, y, r;
    float expectedX, expectedY;
};

std::ostream& operator<<(std::ostream& os, const PassCase& c) { return os << c.name; }

class TrianglePass : public testing::TestWithParam<PassCase> {};

TEST_P(TrianglePass, PushesThePointOutOfTheTriangle) {
    const PassCase& c = GetParam();
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::BuildTriangle(w);
    Point& p = addPoint(w, c.x, c.y, c.r);
    const float ox = p.OX, oy = p.OY;

    demo::CollideSegments(w);

    EXPECT_EQ(p.X, c.expectedX);
    EXPECT_EQ(p.Y, c.expectedY);
    EXPECT_EQ(p.OX, ox) << "the push is position only";
    EXPECT_EQ(p.OY, oy) << "the push is position only";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrianglePass,
    testing::Values(
        // The base meets the circle at (296, 500) and (304, 500).
        PassCase{"AboveTheBase", 300, 497, 5, 300, 495},
        PassCase{"BelowTheBase", 300, 503, 5, 300, 505},
        // Base and left side both cross the circle, but both midpoints lie
        // left of x = 100.
        PassCase{"LeftOfTheBottomCorner", 95, 497, 5, 95, 497},
        // The midpoint is the centre itself: no direction to push in.
        PassCase{"CentreOnTheBase", 300, 500, 5, 300, 500},
        PassCase{"TouchingTheBase", 300, 495, 5, 300, 495},
        PassCase{"ClearOfEverySegment", 300, 300, 5, 300, 300},
        // The second segment runs from x 700 back to 400. Its midpoint
        // (546.99997, 448.99998) is rounded to float for the push.
        PassCase{"SecondSegmentWithReversedEnds", 550, 440, 10, 0x1.1314c6p+9f, 0x1.b7835ep+8f},
        // The same contact on the first segment, whose ends are in order.
        PassCase{"FirstSegment", 250, 440, 10, 0x1.f3aceap+7f, 0x1.b7835ep+8f}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// A lone horizontal segment from x 100 to 700, so no other segment reaches
// the point.
struct EndCase {
    std::string name;
    float x;
    bool pushed;
};

std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

class SegmentEnds : public testing::TestWithParam<EndCase> {};

TEST_P(SegmentEnds, AMidpointAtAnEndCounts) {
    const EndCase& c = GetParam();
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::polyseg::Create(w, 100, 500, 700, 500);
    Point& p = addPoint(w, c.x, 497, 5);

    demo::CollideSegments(w);

    EXPECT_EQ(p.X, c.x);
    EXPECT_EQ(p.Y, c.pushed ? 495.0f : 497.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentEnds,
                         testing::Values(EndCase{"AtTheFirstEnd", 100, true},
                                         EndCase{"AtTheSecondEnd", 700, true},
                                         EndCase{"JustBeforeTheFirstEnd", 99.5f, false},
                                         EndCase{"JustPastTheSecondEnd", 700.5f, false}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return info.param.name;
                         });

TEST(SegmentPass, EndPointsNeverMove) {
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::BuildTriangle(w);
    // Points crowding every corner of the triangle.
    for (const auto& [x, y] : {std::pair{100.0f, 498.0f}, {400.0f, 401.0f}, {700.0f, 502.0f},
                              {399.0f, 399.0f}, {101.0f, 500.0f}}) {
        addPoint(w, x, y, 21.333334f);
    }
    std::vector<Point> before(w.VerletList.begin(), w.VerletList.begin() + 6);

    for (int pass = 0; pass < 5; ++pass) demo::CollideSegments(w);

    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.VerletList[i].X, before[i].X) << "end point " << i;
        EXPECT_EQ(w.VerletList[i].Y, before[i].Y) << "end point " << i;
    }
}

// Two parallel segments 8 apart and a point of radius 5 between them that
// overlaps both by 1. Tested against the upper one first, it goes down to
// 105 and is then pushed back up by the lower one from there, to 103; the
// other way round it ends at 105.
TEST(SegmentPass, EarlierSegmentPushesFirstAndTheNextTestsTheNewPosition) {
    struct Order {
        const char* name;
        float firstY, secondY;
        float expectedY;
    };
    for (const Order& o :
         {Order{"upper first", 100, 108, 103}, Order{"lower first", 108, 100, 105}}) {
        fake::RecordingPlatform gfx;
        World w(gfx);
        demo::polyseg::Create(w, 0, o.firstY, 200, o.firstY);
        demo::polyseg::Create(w, 0, o.secondY, 200, o.secondY);
        Point& p = addPoint(w, 100, 104, 5);

        demo::CollideSegments(w);

        EXPECT_EQ(p.X, 100.0f) << o.name;
        EXPECT_EQ(p.Y, o.expectedY) << o.name;
    }
}

TEST(SegmentPass, DrawsEverySegmentOncePerPointInTheStateInForce) {
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::BuildTriangle(w);
    addPoint(w, 300, 497, 5);
    addPoint(w, 550, 440, 10);
    addPoint(w, 50, 50, 10);
    // Whatever state the caller left is the one the lines take.
    gfx.setColor(10, 20, 30);
    gfx.setAlpha(0.25f);
    const fake::DrawState inForce = gfx.state;
    gfx.calls.clear();

    demo::CollideSegments(w);

    const std::vector<double> lines[3] = {{100, 500, 400, 400}, {700, 500, 400, 400},
                                          {100, 500, 700, 500}};
    ASSERT_EQ(gfx.calls.size(), 9u * 3u) << "a line per segment per point, and nothing else";
    for (std::size_t i = 0; i < gfx.calls.size(); ++i) {
        const fake::Call& c = gfx.calls[i];
        EXPECT_EQ(c.op, "drawLine") << "call " << i;
        EXPECT_EQ(c.args, lines[i % 3]) << "call " << i;
        EXPECT_EQ(c.state, inForce) << "call " << i;
    }
}

TEST(SegmentPass, VerticalSegmentIsDrawnAndMovesNoPoint) {
    fake::RecordingPlatform gfx;
    World w(gfx);
    demo::polyseg::Create(w, 300, 400, 300, 600);
    const float starts[][2] = {{302, 500}, {300, 500}, {296, 450}, {300, 390}};
    for (const auto& s : starts) addPoint(w, s[0], s[1], 5);

    demo::CollideSegments(w);

    for (std::size_t i = 0; i < 4; ++i) {
        const Point& p = w.VerletList[2 + i];
        EXPECT_EQ(p.X, starts[i][0]) << "point " << i;
        EXPECT_EQ(p.Y, starts[i][1]) << "point " << i;
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << "point " << i;
    }
    EXPECT_EQ(gfx.find("drawLine").size(), 6u) << "still drawn once per point";
}

}  // namespace
