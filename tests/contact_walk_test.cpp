// The grid's contact walk against the walk over every pair, which defines
// the results: on scripted scenes with hundreds of boxes, mouse pulls and
// arrow keys, and on a pair built to touch only through rounding, both must
// leave every coordinate of every point the same to the bit after every
// frame, and pick the same point at the same distance. JOINTSIM_LONG=1 makes
// the scenes longer and larger.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "demo/entry.h"
#include "tests/recording_platform.h"

namespace {

int Scale() {
    const char* v = std::getenv("JOINTSIM_LONG");
    return v != nullptr && std::strcmp(v, "1") == 0 ? 5 : 1;
}

template <class Real>
bool SameBits(Real a, Real b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The script both worlds follow: a box every other frame up to the limit,
// the mouse sweeping the pile with the button held now and then, and the
// arrow keys kicking the first resting body.
void Script(fake::RecordingPlatform& gfx, int frame, int boxes) {
    if (frame % 2 == 0 && frame / 2 < boxes) gfx.input.hits[platform::KeySpace] = 1;
    gfx.input.mouseX = 50 + (frame * 7) % 700;
    gfx.input.mouseY = 350 + (frame * 3) % 250;
    gfx.input.leftDown = (frame / 40) % 3 == 1;
    gfx.input.held.clear();
    if ((frame / 25) % 4 == 1) gfx.input.held.insert(platform::KeyRight);
    if ((frame / 30) % 5 == 2) gfx.input.held.insert(platform::KeyUp);
}

template <class S>
struct Twin {
    fake::RecordingPlatform gfx;
    demo::World<S> world{gfx};

    explicit Twin(bool allPairs) {
        gfx.recording = false;
        world.allPairsContacts = allPairs;
        EXPECT_TRUE(demo::StartUp(world));
    }

    int selectedIndex() const {
        int i = 0;
        for (const auto& p : world.VerletList) {
            if (&p == world.Selected) return i;
            ++i;
        }
        return -1;
    }
};

// Where the two worlds first differ after a frame, or empty.
template <class S>
std::string Difference(const Twin<S>& grid, const Twin<S>& pairs) {
    const auto& a = grid.world.VerletList;
    const auto& b = pairs.world.VerletList;
    if (a.size() != b.size()) return "point counts differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& p = a[i];
        const auto& q = b[i];
        if (!SameBits(p.X, q.X) || !SameBits(p.Y, q.Y) || !SameBits(p.OX, q.OX) ||
            !SameBits(p.OY, q.OY) || !SameBits(p.VX, q.VX) || !SameBits(p.VY, q.VY)) {
            std::ostringstream s;
            s.precision(17);
            s << "point " << i << ": grid (" << p.X << ", " << p.Y << ") all pairs (" << q.X << ", "
              << q.Y << ")";
            return s.str();
        }
    }
    if (grid.selectedIndex() != pairs.selectedIndex()) return "different points picked";
    if (!SameBits(grid.world.NearestDist, pairs.world.NearestDist)) return "different distances";
    return {};
}

template <class S>
class ContactWalk : public testing::Test {};
using Programs = testing::Types<demo::Jointsim, demo::JointsimA, demo::JointsimB, demo::JointsimC>;
TYPED_TEST_SUITE(ContactWalk, Programs);

TYPED_TEST(ContactWalk, GridGivesTheResultsOfEveryPair) {
    const int boxes = 150 * Scale();
    const int frames = 1000 * Scale();
    Twin<TypeParam> grid(false), pairs(true);
    for (int frame = 0; frame < frames; ++frame) {
        Script(grid.gfx, frame, boxes);
        Script(pairs.gfx, frame, boxes);
        demo::Frame(grid.world);
        demo::Frame(pairs.world);
        const std::string diff = Difference(grid, pairs);
        ASSERT_TRUE(diff.empty()) << "after frame " << frame << ": " << diff;
    }
}

// Points thrown far out of the window, or gone to infinity or not-a-number,
// neither break the grid nor make it disagree.
TYPED_TEST(ContactWalk, FarAndBrokenCoordinatesChangeNothing) {
    using Real = typename TypeParam::Real;
    Twin<TypeParam> grid(false), pairs(true);
    for (int frame = 0; frame < 60; ++frame) {
        Script(grid.gfx, frame, 30);
        Script(pairs.gfx, frame, 30);
        demo::Frame(grid.world);
        demo::Frame(pairs.world);
    }
    const Real far[] = {Real(-1e7), Real(3e38f), Real(-3e38f), Real(1e12),
                        std::numeric_limits<Real>::infinity(),
                        std::numeric_limits<Real>::quiet_NaN()};
    // Two points 5 apart, near enough to be pushed, of bodies none of whose
    // points is among those thrown out below, so that the push shows; and so
    // far out that the block can never grow to take them in: only the far
    // cell holds them.
    const std::size_t count = grid.world.VerletList.size();
    const std::size_t pair[] = {count - 34, count - 26};
    for (auto* twin : {&grid, &pairs}) {
        auto& points = twin->world.VerletList;
        for (std::size_t i = 0; i < std::size(far); ++i) {
            auto& p = points[points.size() - 1 - 4 * i];
            p.Y = p.OY = far[i];
            if (i % 2 == 1) p.X = p.OX = far[i];
        }
        auto& a = points[pair[0]];
        auto& b = points[pair[1]];
        ASSERT_NE(a.ID, b.ID);
        a.X = a.OX = Real(-5e6);
        a.Y = a.OY = Real(-5e6);
        b.X = b.OX = Real(-5e6 + 3);
        b.Y = b.OY = Real(-5e6 + 4);
        ASSERT_LT(5.0, double(a.Siz) + double(b.Siz));
    }
    SCOPED_TRACE("points " + std::to_string(pair[0]) + " and " + std::to_string(pair[1]) +
                 " are the pair 5 apart far out");
    for (int frame = 60; frame < 200; ++frame) {
        Script(grid.gfx, frame, 30);
        Script(pairs.gfx, frame, 30);
        demo::Frame(grid.world);
        demo::Frame(pairs.world);
        const std::string diff = Difference(grid, pairs);
        ASSERT_TRUE(diff.empty()) << "after frame " << frame << ": " << diff;
    }
}

// jointsim-a without gravity, so that a point at rest stays where it is put.
struct Weightless : demo::JointsimA {
    static constexpr float gravity = 0;
};

struct EdgeCase {
    std::string name;
    double sx, sy;  // the stepped point, radius 10.666667 (an outer point of a box)
    double tx, ty;  // the other, radius 21.333334 (a box corner)
};

// The radii sum to r = 32 + u, with u = 2^-20. The centres lie 32 + 1.5 u
// apart, just farther than r; rounded to float that difference is 32, just
// nearer, so the pair is pushed. Only double points can be so placed: the
// radii that float points have (0, 11, 21, 21.333334) sum to a float or to
// the midpoint of two, and no float difference just above that rounds below
// it. r is the stepped point's radius plus the largest radius of all, so a
// grid that reaches exactly that far misses the pair; and the pair straddles
// a cell boundary, 128.
constexpr double u = 0x1p-20;
const EdgeCase edgeCases[] = {
    {"AlongX", 160 + 1.25 * u, 300, 128 - 0.25 * u, 300},
    {"AlongY", 600, 160 + 1.25 * u, 600, 128 - 0.25 * u},
};

TEST(ContactWalkAtTheEdgeOfRounding, GridFindsAPairThatTouchesOnlyOnceRoundedToFloat) {
    const float outerRadius = float(double(demo::BoxSide) / 2);
    const double r = double(outerRadius) + double(demo::BoxSide);
    for (const EdgeCase& c : edgeCases) {
        SCOPED_TRACE(c.name);
        const double apart = std::hypot(c.sx - c.tx, c.sy - c.ty);
        ASSERT_GT(apart, r);
        ASSERT_LT(double(float(apart)), r);

        Twin<Weightless> grid(false), pairs(true);
        for (auto* twin : {&grid, &pairs}) {
            auto& w = twin->world;
            demo::Verlet<double>::Create(w, c.sx, c.sy, outerRadius, 1, 3, 1, 0, 0, 0);
            demo::Verlet<double>::Create(w, c.tx, c.ty, demo::BoxSide, 1, 4, 1, 0, 0, 0);
        }
        demo::UpdateVerlets(grid.world);
        demo::UpdateVerlets(pairs.world);

        const auto& stepped = pairs.world.VerletList[pairs.world.VerletList.size() - 2];
        ASSERT_TRUE(stepped.X != c.sx || stepped.Y != c.sy)
            << "the walk over every pair must push the pair, or the case is not at the edge";
        const std::string diff = Difference(grid, pairs);
        EXPECT_TRUE(diff.empty()) << "the grid missed the pair: " << diff;
    }
}

}  // namespace
