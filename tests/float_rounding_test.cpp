// Guards the build against losing a float rounding. g++ 12's straight-line
// vectoriser turns two paired statements such as
// `float dx = float(a.x - b.x); float dy = float(a.y - b.y);` into one vector
// operation and, for double points, keeps the wider differences: the results
// stop being the same bits on every build. Each case here needs the rounding
// of dx and dy; the expected values are worked out through volatile floats,
// which no optimiser may keep wider.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/point_step.h"
#include "demo/relaxation.h"
#include "demo/settings.h"
#include "tests/recording_platform.h"

namespace {

// 2^24 + 2 minus 0.5 is not a float: it rounds to 2^24 + 2.
constexpr float Far = 16777218.0f;
constexpr float Near = 0.5f;

double RoundedDistance(float dx, float dy) {
    return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
}

float Rounded(double value) {
    volatile float stored = float(value);
    return stored;
}

TEST(FloatRounding, TheCasesNeedTheRounding) {
    ASSERT_NE(double(Rounded(double(Far) - double(Near))), double(Far) - double(Near));
    ASSERT_NE(double(Rounded(-double(Far) - 1.0)), -double(Far) - 1.0);
}

// Through the list walks the programs run, where the vectoriser finds the pairs.
template <class Settings>
class FloatRoundingIn : public testing::Test {};
using Programs = testing::Types<demo::Jointsim, demo::JointsimA>;
TYPED_TEST_SUITE(FloatRoundingIn, Programs);

TYPED_TEST(FloatRoundingIn, ContactPush) {
    using Real = typename TypeParam::Real;
    fake::RecordingPlatform gfx;
    demo::World<TypeParam> w(gfx);
    auto& p = demo::Verlet<Real>::Create(w, Far, Far, 2e7f, 1, 3, 1, 0, 0, 0);
    auto& q = demo::Verlet<Real>::Create(w, Near, Near, 2e7f, 1, 4, 1, 0, 0, 0);
    demo::CollidePoint(w, p);

    const float dx = Rounded(double(Far) - double(Near));
    const double d = RoundedDistance(dx, dx);
    const double t = (d - 4e7) * (dx / d);
    EXPECT_EQ(p.X, Real(double(Far) - t));
    EXPECT_EQ(p.Y, Real(double(Far) - t));
    EXPECT_EQ(q.X, Real(double(Near) + t));
    EXPECT_EQ(q.Y, Real(double(Near) + t));
}

TYPED_TEST(FloatRoundingIn, Relaxation) {
    using Real = typename TypeParam::Real;
    fake::RecordingPlatform gfx;
    demo::World<TypeParam> w(gfx);
    auto& a = demo::Verlet<Real>::Create(w, Far, Far, 1, 1, 3, 1, 0, 0, 0);
    auto& b = demo::Verlet<Real>::Create(w, Near, Near, 1, 1, 3, 1, 0, 0, 0);
    demo::RelaxStick(demo::Constraint<Real>::Create(w, a, b, 1000.0f), 1.0);

    const float dx = Rounded(double(Far) - double(Near));
    const double k = (RoundedDistance(dx, dx) - 1000.0) / RoundedDistance(dx, dx);
    const float half = Rounded(double(dx) * 0.5);
    EXPECT_EQ(a.X, Real(double(Far) - k * half));
    EXPECT_EQ(a.Y, Real(double(Far) - k * half));
    EXPECT_EQ(b.X, Real(double(Near) + k * half));
    EXPECT_EQ(b.Y, Real(double(Near) + k * half));
}

// The pick keeps float differences for float points only; double points keep
// theirs wide.
TEST(FloatRounding, Pick) {
    fake::RecordingPlatform gfx;
    demo::World<demo::Jointsim> w(gfx);
    auto& p = demo::Verlet<float>::Create(w, -Far, -Far, 1, 1, 3, 1, 0, 0, 0);
    gfx.input.mouseX = gfx.input.mouseY = 1;
    w.NearestDist = 3e38f;
    demo::Pick(w, p);
    const float ex = Rounded(-double(Far) - 1.0);
    EXPECT_EQ(w.NearestDist, Rounded(RoundedDistance(ex, ex)));
}

}  // namespace
