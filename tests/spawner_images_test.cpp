// The box spawner and the box pictures: what one call of CreateBox adds and
// where, the corners as single-precision sums (exact in jointsim-a), the
// whole-degree starting angle of a picture, and how each picture is drawn
// and the drawing state left for everything after.
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/images.h"
#include "demo/settings.h"
#include "demo/spawner.h"
#include "demo/world.h"
#include "tests/recording_platform.h"

namespace {

using demo::Jointsim;
using demo::JointsimA;
using Point = demo::Verlet<float>;
using Stick = demo::Constraint<float>;
using Picture = demo::PhysicsImage<float>;

// The side of a box as the tests expect it in float; the corner sums, the radii and the JointsimA
// outer offsets are all derived from this value.
constexpr float Side = 21.333334f;
// An image id unlike the default platform::Image{}, which the missing-picture test shows is not
// drawn; tests set it as PhysImg and compare it with the id drawImage receives.
constexpr platform::Image BoxPicture{7};

// The distance of two points as the rest-length rule takes it, in double
// from the stored coordinates, then stored as float.
template <class Real>
float Distance(const demo::Verlet<Real>& a, const demo::Verlet<Real>& b) {
    // Each float coordinate is widened to double before subtracting, and the result is rounded to
    // float once at the end, to match the rest-length rule exactly; a float difference could round
    // differently, and the tests compare lengths with EXPECT_EQ.
    const double dx = double(a.X) - double(b.X);
    const double dy = double(a.Y) - double(b.Y);
    return float(std::sqrt(dx * dx + dy * dy));
}

// --- The spawner --------------------------------------------------------------------

TEST(CreateBox, AddsFourCornersSixSticksAndAPictureAtTheEndsOfTheLists) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    // PhysImg must be set before CreateBox, since the new picture takes its image at creation, as
    // the picture.image check below shows.
    w.PhysImg = BoxPicture;
    // Something already in every list: the box must come after it.
    Point& p = Point::Create(w, 1, 2, 3, 4, 1, 1, 0, 0, 1);
    Point& q = Point::Create(w, 5, 6, 3, 4, 1, 1, 0, 0, 1);
    Stick& s = Stick::Create(w, p, q, -1);
    // This picture has flag 0 and a default image and sits first in ImageList, so the box's
    // picture must land at index 1.
    Picture::Create(w, s, platform::Image{}, 1, 2, 3, 0.5f, 1, 1, 3, 0);

    // The arguments are x, y, mass and ID, as the per-corner checks of mass 10 and ID 3 confirm.
    demo::CreateBox(w, 100, -100, 10, 3);

    // Two points and one stick came before, so one box adds four points and six sticks.
    EXPECT_EQ(w.VerletCount, 6);
    EXPECT_EQ(w.ConstraintCount, 7);
    ASSERT_EQ(w.VerletList.size(), 6u);
    ASSERT_EQ(w.ConstraintList.size(), 7u);
    ASSERT_EQ(w.ImageList.size(), 2u);
    // The references that Create returned before the box still name the first entries, so
    // appending must not move earlier elements, which sticks and pictures point to.
    EXPECT_EQ(&w.VerletList[0], &p);
    EXPECT_EQ(&w.ConstraintList[0], &s);

    // Top-left, top-right, bottom-right, bottom-left; the sums are floats:
    // 100 + 21.333334 is stored as 121.333336.
    const float corners[4][2] = {
        {100, -100}, {121.333336f, -100}, {121.333336f, -78.666664f}, {100, -78.666664f}};
    for (int i = 0; i < 4; ++i) {
        // The corners start at index 2, after the two points created above.
        const Point& c = w.VerletList[2 + i];
        EXPECT_EQ(c.X, corners[i][0]) << "corner " << i;
        EXPECT_EQ(c.Y, corners[i][1]) << "corner " << i;
        EXPECT_EQ(c.OX, c.X) << "at rest";
        EXPECT_EQ(c.OY, c.Y);
        EXPECT_EQ(c.VX, 0);
        EXPECT_EQ(c.VY, 0);
        EXPECT_EQ(c.Siz, Side) << "the radius is the whole side";
        EXPECT_EQ(c.mass, 10) << "every corner gets the whole mass";
        EXPECT_EQ(c.ID, 3);
        EXPECT_EQ(c.active, 1);
        EXPECT_EQ(c.alpha, 0) << "only the picture shows";
        EXPECT_EQ(c.Collided, 0);
    }

    const Point* tl = &w.VerletList[2];
    const Point* tr = &w.VerletList[3];
    const Point* br = &w.VerletList[4];
    const Point* bl = &w.VerletList[5];
    // Every pair of corners, in this order: the second stick, tl to br, is the first diagonal, the
    // one that carries the picture.
    const Point* ends[6][2] = {{tl, tr}, {tl, br}, {tl, bl}, {tr, br}, {tr, bl}, {br, bl}};
    for (int i = 0; i < 6; ++i) {
        const Stick& stick = w.ConstraintList[1 + i];
        EXPECT_EQ(stick.v1, ends[i][0]) << "stick " << i;
        EXPECT_EQ(stick.v2, ends[i][1]) << "stick " << i;
        EXPECT_EQ(stick.Length, Distance(*ends[i][0], *ends[i][1])) << "stick " << i;
    }
    // 121.333336 minus 100 is 21.333336 in double, which float keeps, slightly above Side.
    EXPECT_EQ(w.ConstraintList[1].Length, 21.333336f) << "of the stored corners, not the side";
    // The diagonal is the edge length times the square root of two: 21.333336 × 1.41421 ≈ 30.17.
    EXPECT_NEAR(w.ConstraintList[2].Length, 30.17, 0.005);

    const Picture& picture = w.ImageList[1];
    EXPECT_EQ(picture.c, &w.ConstraintList[2]) << "on the first diagonal";
    EXPECT_EQ(picture.image.id, BoxPicture.id);
    EXPECT_EQ(picture.r, 255);
    EXPECT_EQ(picture.g, 255);
    EXPECT_EQ(picture.b, 255);
    EXPECT_EQ(picture.alph, 1);
    EXPECT_EQ(picture.sclx, 1);
    EXPECT_EQ(picture.scly, 1);
    EXPECT_EQ(picture.blend, platform::Alpha);
    // The starting angle is atan2(dx, dy) in degrees, with dx and dy taken from v2 to v1; here v2
    // is br and v1 is tl, so dx = dy = -21.333336 and the angle is exactly -135.
    EXPECT_EQ(picture.rotationoffset, -135);
}

TEST(CreateBox, EachCallAppendsAnotherBox) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    demo::CreateBox(w, 100, -100, 2, 3);
    demo::CreateBox(w, 400, -100, 5, 4);
    EXPECT_EQ(w.VerletCount, 8);
    EXPECT_EQ(w.ConstraintCount, 12);
    ASSERT_EQ(w.ImageList.size(), 2u);
    // The second box's first corner is point 4, after the four of the first box, and carries that
    // call's x, ID and mass.
    EXPECT_EQ(w.VerletList[4].X, 400);
    EXPECT_EQ(w.VerletList[4].ID, 4);
    EXPECT_EQ(w.VerletList[4].mass, 5);
    // Its picture rides on stick 7, the first diagonal of the second box: the six sticks of the
    // first box plus one.
    EXPECT_EQ(w.ImageList[1].c, &w.ConstraintList[7]);
}

struct OffsetCase {
    float x;
    // The whole-degree offset stored at creation.
    int rotationoffset;
    float rotationDrawn;  // at creation, the stick unmoved
};

TEST(CreateBox, TheWholeDegreeStartingAngleDependsOnHowTheRightEdgeRounds) {
    // y = -100 always gives dy = -21.333335876464844; dx = x - float(x + side).
    const OffsetCase cases[] = {
        {100, -135, 0},            // dx = dy: exactly -135
        {200, -135, 1.0245e-05f},  // dx smaller: -135.00001
        {300, -134, 0.99999f},     // dx larger: -134.99999, cut toward zero
    };
    for (const OffsetCase& c : cases) {
        fake::RecordingPlatform gfx;
        demo::World<Jointsim> w(gfx);
        w.PhysImg = BoxPicture;
        // Only x varies and y stays -100, so only dx changes, with how x + Side rounds in float.
        demo::CreateBox(w, c.x, -100, 1, 3);
        EXPECT_EQ(w.ImageList[0].rotationoffset, c.rotationoffset) << "x " << c.x;
        demo::DrawPhysicsImages(w);
        const auto images = gfx.find("drawImage");
        ASSERT_EQ(images.size(), 1u);
        // The drawn rotation is the offset minus the stick's current angle: at x = 300, -134 -
        // (-134.99999) = 0.99999, and at x = 200, -135 - (-135.00001) ≈ 1.0e-5.
        EXPECT_NEAR(images[0]->state.rotation, c.rotationDrawn, 1e-6) << "x " << c.x;
        // For a negative angle, cutting toward zero moves the offset up, so offset minus angle is
        // never negative in these cases.
        EXPECT_GE(images[0]->state.rotation, 0) << "x " << c.x;
    }
}

TEST(CreateBox, JointsimABoxHasEightExactPointsAndFourteenSticks) {
    fake::RecordingPlatform gfx;
    demo::World<JointsimA> w(gfx);
    w.PhysImg = BoxPicture;
    demo::CreateBox(w, 100, -100, 6, 3);
    EXPECT_EQ(w.VerletCount, 8);
    // Four outer points add eight sticks to the six of an ordinary box.
    EXPECT_EQ(w.ConstraintCount, 14);
    ASSERT_EQ(w.VerletList.size(), 8u);
    ASSERT_EQ(w.ConstraintList.size(), 14u);
    ASSERT_EQ(w.ImageList.size(), 1u);

    // Double sums of the float side lose nothing.
    const double s = Side;
    // h, half a side, is both the outer points' offset from their corners and their radius
    // 10.666667.
    const double h = s / 2;
    // Each outer point sits half a side out from its corner along both axes, so point 4 is up and
    // left of corner 0.
    const double points[8][2] = {{100, -100},         {100 + s, -100},
                                 {100 + s, -100 + s}, {100, -100 + s},
                                 {100 - h, -100 - h}, {100 + s + h, -100 - h},
                                 {100 + s + h, -100 + s + h}, {100 - h, -100 + s + h}};
    for (int i = 0; i < 8; ++i) {
        const auto& p = w.VerletList[i];
        EXPECT_EQ(p.X, points[i][0]) << "point " << i;
        EXPECT_EQ(p.Y, points[i][1]) << "point " << i;
        EXPECT_EQ(p.OX, p.X);
        EXPECT_EQ(p.OY, p.Y);
        EXPECT_EQ(p.Siz, i < 4 ? Side : 10.666667f) << "point " << i;
        EXPECT_EQ(p.mass, 6);
        EXPECT_EQ(p.ID, 3);
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.alpha, 0);
    }

    // By point number: 0-3 the corners as in every box, 4-7 the outer points.
    const int ends[14][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {4, 1},
                             {4, 3}, {5, 0}, {5, 2}, {6, 1}, {6, 3}, {7, 2}, {7, 0}};
    for (int i = 0; i < 14; ++i) {
        const auto& stick = w.ConstraintList[i];
        EXPECT_EQ(stick.v1, &w.VerletList[ends[i][0]]) << "stick " << i;
        EXPECT_EQ(stick.v2, &w.VerletList[ends[i][1]]) << "stick " << i;
        EXPECT_EQ(stick.Length, Distance(*stick.v1, *stick.v2)) << "stick " << i;
        if (i >= 6) {
            // An outer point joins the two corners beside its own: from point 4 at (-h, -h) to
            // corner 1 at (s, 0) the offsets are 1.5s and 0.5s, so the length is s times the
            // square root of 2.5, about 33.73.
            EXPECT_NEAR(stick.Length, Side * std::sqrt(2.5), 1e-4) << "stick " << i;
            EXPECT_NEAR(stick.Length, 33.73, 0.005);
        }
    }
    // With no earlier sticks, the first diagonal, corner 0 to corner 2, is stick 1.
    EXPECT_EQ(w.ImageList[0].c, &w.ConstraintList[1]);
    EXPECT_EQ(w.ImageList[0].rotationoffset, -135);
}

TEST(CreateBox, JointsimABoxesAllStartAtMinus135AndDrawAtTheExactMidpoint) {
    // These x values include 200 and 300, whose float sums give other offsets in Jointsim; exact
    // double corners keep dx equal to dy for every one.
    for (const float x : {100.0f, 200.0f, 300.0f, 490.0f}) {
        fake::RecordingPlatform gfx;
        demo::World<JointsimA> w(gfx);
        w.PhysImg = BoxPicture;
        demo::CreateBox(w, x, -100, 1, 3);
        EXPECT_EQ(w.ImageList[0].rotationoffset, -135) << "x " << x;
        demo::DrawPhysicsImages(w);
        const auto images = gfx.find("drawImage");
        ASSERT_EQ(images.size(), 1u);
        // An offset of -135 minus an angle of exactly -135 draws the picture unturned.
        EXPECT_EQ(images[0]->state.rotation, 0) << "x " << x;
        // The midpoint of the double corners, handed over as float.
        EXPECT_EQ(images[0]->args[1], float((2.0 * x + double(Side)) / 2.0)) << "x " << x;
        EXPECT_EQ(images[0]->args[2], float((-200.0 + double(Side)) / 2.0)) << "x " << x;
    }
}

// --- The starting angle ------------------------------------------------------------

struct AngleCase {
    std::string name;
    float x1, y1;  // v1; v2 is at (100, 100)
    // Only 1 asks for a starting angle; the table's 0, 2 and -1 all leave the offset at 0.
    int flag;
    int rotationoffset;
};

// Prints only the name, so gtest shows each case by name in its messages.
std::ostream& operator<<(std::ostream& os, const AngleCase& c) { return os << c.name; }

class StartingAngle : public testing::TestWithParam<AngleCase> {};

TEST_P(StartingAngle, IsTheDirectionFromV2ToV1CutTowardZero) {
    const AngleCase& c = GetParam();
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& v1 = Point::Create(w, c.x1, c.y1, 1, 1, 1, 1, 0, 0, 0);
    Point& v2 = Point::Create(w, 100, 100, 1, 1, 1, 1, 0, 0, 0);
    Stick& s = Stick::Create(w, v1, v2, -1);
    // The arguments after the image are colour, alpha, x and y scale, blend and the flag.
    const Picture& p = Picture::Create(w, s, BoxPicture, 255, 255, 255, 1, 1, 1, 3, c.flag);
    EXPECT_EQ(p.rotationoffset, c.rotationoffset);
    // Create returns a reference to the record it appended at the end of ImageList.
    EXPECT_EQ(&w.ImageList.back(), &p);
}

// Each row follows atan2(dx, dy) from v2 to v1: Right gives dx 50 and dy 0, so 90; SameSpot gives
// atan2(0, 0), which is 0. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, StartingAngle,
    testing::Values(
        AngleCase{"Below", 100, 150, 1, 0},
        AngleCase{"Right", 150, 100, 1, 90},
        AngleCase{"Left", 50, 100, 1, -90},
        AngleCase{"Above", 100, 50, 1, 180},
        AngleCase{"AboveLeft", 50, 50, 1, -135},
        AngleCase{"SameSpot", 100, 100, 1, 0},
        // 134.71 and -134.71: cut, not rounded or floored.
        AngleCase{"CutTowardZero", 200, 1, 1, 134},
        AngleCase{"NegativeCutTowardZero", 0, 1, 1, -134},
        AngleCase{"FlagZero", 150, 100, 0, 0},
        AngleCase{"FlagTwo", 150, 100, 2, 0},
        AngleCase{"FlagMinusOne", 50, 50, -1, 0}),
    [](const testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

// --- Drawing -----------------------------------------------------------------------

std::vector<std::string> Ops(const fake::RecordingPlatform& gfx) {
    // Keeps only the operation names, in call order, so whole call sequences can be compared.
    std::vector<std::string> ops;
    for (const fake::Call& c : gfx.calls) ops.push_back(c.op);
    return ops;
}

// Rotation 0, unit scale, white, alpha 1, alpha blending, in this order.
void ExpectStateLeftAtTheEnd(const fake::RecordingPlatform& gfx) {
    // At least the five reset calls must be recorded before the tail is read.
    ASSERT_GE(gfx.calls.size(), 5u);
    // Points at the fifth call from the end, so last[0] to last[4] are the final five.
    const fake::Call* last = &gfx.calls[gfx.calls.size() - 5];
    const std::vector<std::string> ops = {"setRotation", "setScale", "setColor", "setAlpha",
                                          "setBlend"};
    const std::vector<std::vector<double>> args = {{0}, {1, 1}, {255, 255, 255}, {1}, {3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(last[i].op, ops[i]) << "call " << i << " of the last five";
        EXPECT_EQ(last[i].args, args[i]) << last[i].op;
    }
    // The fake's tracked state must also equal fake::AfterPointStep once drawing ends.
    EXPECT_EQ(gfx.state, fake::AfterPointStep);
}

// Leaves the platform in a state the drawing must overwrite, with no calls recorded.
void Scramble(fake::RecordingPlatform& gfx) {
    gfx.setColor(1, 2, 3);
    gfx.setAlpha(0.3f);
    gfx.setBlend(platform::Masked);
    gfx.setRotation(45);
    gfx.setScale(2, 3);
    // Clearing the record after setting every state leaves only the drawing's own calls to count,
    // while the fake's state still differs from the one drawing must leave.
    gfx.calls.clear();
}

TEST(DrawPhysicsImages, NoRecordsStillLeavesTheState) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Scramble(gfx);
    demo::DrawPhysicsImages(w);
    // With an empty ImageList the only calls are the five that reset the state.
    EXPECT_EQ(gfx.calls.size(), 5u);
    ExpectStateLeftAtTheEnd(gfx);
}

TEST(DrawPhysicsImages, SetsTheRecordsStateThenDrawsAtTheMidpointTurnedByTheStick) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& v1 = Point::Create(w, 150, 100, 1, 1, 1, 1, 0, 0, 0);
    Point& v2 = Point::Create(w, 100, 120, 1, 1, 1, 1, 0, 0, 0);
    Stick& s = Stick::Create(w, v1, v2, -1);
    // Flag 0: no starting angle, so the rotation is minus the stick's angle.
    Picture::Create(w, s, BoxPicture, 10, 20, 30, 0.5f, 2, 3, platform::Additive, 0);
    Scramble(gfx);
    demo::DrawPhysicsImages(w);

    // For each record: colour, alpha, blend, scale and rotation, then the picture; after all
    // records, the five resets.
    const std::vector<std::string> expected = {
        "setColor", "setAlpha", "setBlend", "setScale", "setRotation", "drawImage",
        "setRotation", "setScale", "setColor", "setAlpha", "setBlend"};
    ASSERT_EQ(Ops(gfx), expected);
    EXPECT_EQ(gfx.calls[0].args, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(gfx.calls[1].args, (std::vector<double>{0.5}));
    EXPECT_EQ(gfx.calls[2].args, (std::vector<double>{platform::Additive}));
    EXPECT_EQ(gfx.calls[3].args, (std::vector<double>{2, 3}));
    // dx = 150 - 100 = 50 and dy = 100 - 120 = -20, from v2 to v1.
    const double angle = std::atan2(50.0, -20.0) * 180 / std::numbers::pi;  // about 111.8
    // The rotation reaches the platform as float, so the expectation rounds -angle the same way.
    EXPECT_EQ(gfx.calls[4].args, (std::vector<double>{float(-angle)}));
    // The midpoint of (150, 100) and (100, 120) is (125, 110); the last argument is 0.
    EXPECT_EQ(gfx.calls[5].args, (std::vector<double>{BoxPicture.id, 125, 110, 0}));
    ExpectStateLeftAtTheEnd(gfx);
}

TEST(DrawPhysicsImages, NewBoxAt100IsDrawnSquareAtItsDiagonalsMidpoint) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    w.PhysImg = BoxPicture;
    demo::CreateBox(w, 100, -100, 1, 3);
    demo::DrawPhysicsImages(w);
    const auto images = gfx.find("drawImage");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->args[0], BoxPicture.id);
    // The midpoint is summed in double from the stored float corners and handed over as float.
    EXPECT_EQ(images[0]->args[1], float((100.0 + double(121.333336f)) / 2.0));
    EXPECT_EQ(images[0]->args[2], float((-100.0 + double(-78.666664f)) / 2.0));
    EXPECT_NEAR(images[0]->args[1], 110.66667, 1e-5);
    EXPECT_NEAR(images[0]->args[2], -89.33333, 1e-5);
    EXPECT_EQ(images[0]->args[3], 0) << "frame 0";
    // A picture from CreateBox uses white, alpha 1, alpha blending, rotation 0 and unit scale.
    const fake::DrawState expected{255, 255, 255, 1, platform::Alpha, 0, 1, 1};
    EXPECT_EQ(images[0]->state, expected);
}

TEST(DrawPhysicsImages, APictureTurnsWithItsStick) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& v1 = Point::Create(w, 150, 100, 1, 1, 1, 1, 0, 0, 0);
    Point& v2 = Point::Create(w, 100, 100, 1, 1, 1, 1, 0, 0, 0);
    Stick& s = Stick::Create(w, v1, v2, -1);
    // Flag 1 with v1 right of v2 gives dx 50 and dy 0, an offset of 90.
    Picture::Create(w, s, BoxPicture, 255, 255, 255, 1, 1, 1, 3, 1);  // starts at 90
    // v1 from the right of v2 to below it: a quarter turn clockwise on screen.
    v1.X = 100;
    v1.Y = 150;
    demo::DrawPhysicsImages(w);
    // Two more quarter turns, to the left and then above: there the angle
    // jumps from -180 to 180 and the rotation drops by 360, which draws the
    // same picture as 270.
    v1.X = 50;
    v1.Y = 100;
    demo::DrawPhysicsImages(w);
    v1.X = 100;
    v1.Y = 50;
    demo::DrawPhysicsImages(w);
    const auto images = gfx.find("drawImage");
    ASSERT_EQ(images.size(), 3u);
    // With v1 below v2 the angle is 0, so 90 - 0 = 90, drawn at the midpoint (100, 125).
    EXPECT_EQ(images[0]->state.rotation, 90);
    EXPECT_EQ(images[0]->args[1], 100);
    EXPECT_EQ(images[0]->args[2], 125);
    // To the left the angle is -90, so 90 + 90 = 180; above it is 180, so 90 - 180 = -90.
    EXPECT_EQ(images[1]->state.rotation, 180);
    EXPECT_EQ(images[2]->state.rotation, -90);
}

TEST(DrawPhysicsImages, RecordsAreDrawnInCreationOrderEachWithItsOwnState) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    Point& a = Point::Create(w, 0, 0, 1, 1, 1, 1, 0, 0, 0);
    Point& b = Point::Create(w, 0, 10, 1, 1, 1, 1, 0, 0, 0);
    Point& c = Point::Create(w, 50, 0, 1, 1, 1, 1, 0, 0, 0);
    Point& d = Point::Create(w, 50, 10, 1, 1, 1, 1, 0, 0, 0);
    // The stick runs from b to a: dx 0 and dy 10, so both the offset and the drawn rotation are 0.
    Picture::Create(w, Stick::Create(w, b, a, -1), platform::Image{3}, 1, 2, 3, 0.25f, 2, 2,
                    platform::Solid, 1);
    Picture::Create(w, Stick::Create(w, d, c, -1), platform::Image{4}, 4, 5, 6, 0.75f, 0.5f,
                    1.5f, platform::Multiply, 1);
    demo::DrawPhysicsImages(w);
    const auto images = gfx.find("drawImage");
    ASSERT_EQ(images.size(), 2u);
    // Drawn at the midpoint (0, 5), with this record's own colour, alpha, blend and scale.
    EXPECT_EQ(images[0]->args, (std::vector<double>{3, 0, 5, 0}));
    EXPECT_EQ(images[0]->state, (fake::DrawState{1, 2, 3, 0.25f, platform::Solid, 0, 2, 2}));
    EXPECT_EQ(images[1]->args, (std::vector<double>{4, 50, 5, 0}));
    EXPECT_EQ(images[1]->state,
              (fake::DrawState{4, 5, 6, 0.75f, platform::Multiply, 0, 0.5f, 1.5f}));
    ExpectStateLeftAtTheEnd(gfx);
}

TEST(DrawPhysicsImages, AMissingPictureIsNotDrawnButItsStateIsSet) {
    fake::RecordingPlatform gfx;
    demo::World<Jointsim> w(gfx);
    demo::CreateBox(w, 100, -100, 1, 3);  // PhysImg never loaded
    Scramble(gfx);
    demo::DrawPhysicsImages(w);
    // The five state calls for the record still run, with no drawImage after them, and then the
    // five resets.
    const std::vector<std::string> expected = {
        "setColor", "setAlpha", "setBlend", "setScale", "setRotation",
        "setRotation", "setScale", "setColor", "setAlpha", "setBlend"};
    EXPECT_EQ(Ops(gfx), expected);
    ExpectStateLeftAtTheEnd(gfx);
}

}  // namespace
