// The relaxation in vector lanes against the passes over the list in list
// order, which define it: every lane width this machine has must leave every
// coordinate the same to the bit and draw the same stick lines in the same
// order, on bodies of every shape the programs build and on odd ones, with
// fixed ends, degenerate sticks and coordinates that are not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "demo/entry.h"
#include "tests/recording_platform.h"

namespace {

using demo::LaneWidth;

const char* NameOf(LaneWidth width) {
    switch (width) {
        case LaneWidth::Scalar: return "scalar";
        case LaneWidth::Portable: return "portable lanes";
        case LaneWidth::Sse2: return "SSE2 lanes";
        case LaneWidth::Avx2: return "AVX2 lanes";
        case LaneWidth::Avx512: return "AVX-512 lanes";
    }
    return "?";
}

template <class Real>
bool SameBits(Real a, Real b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where two lists of points first differ, or empty.
template <class Real>
std::string Difference(const std::deque<demo::Verlet<Real>>& a, const std::deque<demo::Verlet<Real>>& b) {
    if (a.size() != b.size()) return "point counts differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i].X, b[i].X) || !SameBits(a[i].Y, b[i].Y)) {
            std::ostringstream s;
            s.precision(17);
            s << "point " << i << ": lanes (" << a[i].X << ", " << a[i].Y << ") list order ("
              << b[i].X << ", " << b[i].Y << ")";
            return s.str();
        }
    }
    return {};
}

std::string LinesDifference(const fake::RecordingPlatform& lanes, const fake::RecordingPlatform& order) {
    if (lanes.calls.size() != order.calls.size()) return "different numbers of calls";
    for (std::size_t i = 0; i < lanes.calls.size(); ++i) {
        const fake::Call& a = lanes.calls[i];
        const fake::Call& b = order.calls[i];
        if (a.op != b.op) return "call " + std::to_string(i) + ": " + a.op + " against " + b.op;
        for (std::size_t k = 0; k < a.args.size(); ++k) {
            if (!SameBits(a.args[k], b.args[k])) return "call " + std::to_string(i) + " differs";
        }
    }
    return {};
}

// A small generator of its own, so the bodies are the same everywhere.
struct Numbers {
    unsigned state;
    double next(double lo, double hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * double(state >> 8) / double(1u << 24);
    }
};

// Bodies of many shapes, each several times over so that batches fill and
// leave lanes over. Every point of a body is near its first; some sticks are
// given their rest length, too short or too long for it, or 0.
template <class S>
void BuildBodies(demo::World<S>& w, unsigned seed, bool brokenCoordinates) {
    using Real = typename S::Real;
    using Point = demo::Verlet<Real>;
    using Stick = demo::Constraint<Real>;
    Numbers n{seed};
    // Sticks by point number within a body: a box, a resting body, an
    // eight-point box, a chain, a stick holding one point at both ends.
    const std::vector<std::vector<std::array<int, 2>>> shapes = {
        {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}},
        {{0, 1}, {0, 2}, {2, 1}, {0, 3}, {3, 1}},
        {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {4, 1}, {4, 3}, {5, 0}, {5, 2}, {6, 1},
         {6, 3}, {7, 2}, {7, 0}},
        {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
        {{0, 0}, {0, 1}}};
    int id = 1;
    for (int copy = 0; copy < 19; ++copy) {
        for (const auto& shape : shapes) {
            int points = 0;
            for (const auto& [a, b] : shape) points = std::max({points, a + 1, b + 1});
            const double x0 = n.next(-200, 1000);
            const double y0 = n.next(-5000, 600);
            std::vector<Point*> p;
            for (int i = 0; i < points; ++i) {
                const bool fixed = n.next(0, 1) < 0.15;
                const bool sameSpot = i > 0 && n.next(0, 1) < 0.1;
                const double x = sameSpot ? double(p.back()->X) : x0 + n.next(-30, 30);
                const double y = sameSpot ? double(p.back()->Y) : y0 + n.next(-30, 30);
                const float mass = float(n.next(0, 1) < 0.1 ? n.next(0.001, 0.01) : n.next(1, 20));
                p.push_back(&Point::Create(w, Real(x), Real(y), 5, mass, id, fixed ? 0 : 1, 0, 0, 1));
            }
            for (const auto& [a, b] : shape) {
                const double kind = n.next(0, 1);
                const float length = kind < 0.3 ? -1.0f : kind < 0.4 ? 0.0f : float(n.next(1, 60));
                Stick::Create(w, *p[std::size_t(a)], *p[std::size_t(b)], length);
            }
            ++id;
        }
    }
    // Two bodies whose sticks alternate in the list, and a third stick tying
    // one back to the body made just before them: the three must run as one
    // group. The bodies before it keep groups of their own, so that every
    // lane, not only the first, meets the fixed points, degenerate sticks and
    // broken coordinates.
    Point& recent = w.VerletList.back();
    std::vector<Point*> q;
    for (int i = 0; i < 6; ++i) {
        q.push_back(&Point::Create(w, Real(n.next(0, 100)), Real(n.next(0, 100)), 5,
                                   float(n.next(1, 20)), id, 1, 0, 0, 1));
    }
    Stick::Create(w, *q[0], *q[1], 10);
    Stick::Create(w, *q[3], *q[4], 10);
    Stick::Create(w, *q[1], *q[2], 10);
    Stick::Create(w, *q[4], *q[5], 10);
    Stick::Create(w, *q[2], recent, 10);
    // Ends a few of the smallest floats apart: half of that difference must
    // round to float as a single-precision store would.
    Point& near1 = Point::Create(w, 0, 0, 5, 3, id + 1, 1, 0, 0, 1);
    Point& near2 = Point::Create(w, Real(3 * std::numeric_limits<float>::denorm_min()), 0, 5, 1,
                                 id + 1, 1, 0, 0, 1);
    Stick::Create(w, near1, near2, 10);
    if (brokenCoordinates) {
        const Real inf = std::numeric_limits<Real>::infinity();
        const Real nan = std::numeric_limits<Real>::quiet_NaN();
        const Real odd[] = {inf, -inf, nan, -nan, Real(3e38f), Real(-1e30)};
        for (std::size_t i = 0; i < std::size(odd); ++i) {
            demo::Verlet<Real>& p = w.VerletList[7 + 23 * i];
            (i % 2 == 0 ? p.X : p.Y) = odd[i];
        }
    }
}

// Where relaxing the odd bodies in lanes of this width first differs from
// the list order, in the points or in the lines drawn; empty if nowhere.
template <class S>
std::string OddBodiesDifference(LaneWidth width, bool brokenCoordinates) {
    fake::RecordingPlatform lanesGfx, orderGfx;
    demo::World<S> lanes(lanesGfx), order(orderGfx);
    lanes.relaxLanes = width;
    order.relaxLanes = LaneWidth::Scalar;
    BuildBodies(lanes, 7, brokenCoordinates);
    BuildBodies(order, 7, brokenCoordinates);
    for (int call = 0; call < 3; ++call) {
        demo::UpdateConstraints(lanes);
        demo::UpdateConstraints(order);
        for (const std::string& d : {Difference(lanes.VerletList, order.VerletList), LinesDifference(lanesGfx, orderGfx)}) {
            if (!d.empty()) return "after call " + std::to_string(call) + ": " + d;
        }
    }
    return {};
}

// Whole frames of the program, boxes dropping into the pile, the mouse
// pulling and the arrow keys kicking: the two relaxations side by side.
template <class S>
std::string FramesDifference(LaneWidth width) {
    fake::RecordingPlatform lanesGfx, orderGfx;
    lanesGfx.recording = orderGfx.recording = false;
    demo::World<S> lanes(lanesGfx), order(orderGfx);
    lanes.relaxLanes = width;
    order.relaxLanes = LaneWidth::Scalar;
    if (!demo::StartUp(lanes) || !demo::StartUp(order)) return "start-up failed";
    for (int frame = 0; frame < 400; ++frame) {
        for (fake::RecordingPlatform* g : {&lanesGfx, &orderGfx}) {
            g->input.hits[platform::KeySpace] = frame % 3 == 0 ? 1 : 0;
            g->input.mouseX = 50 + (frame * 7) % 700;
            g->input.mouseY = 350 + (frame * 3) % 250;
            g->input.leftDown = (frame / 40) % 3 == 1;
            g->input.held.clear();
            if ((frame / 25) % 4 == 1) g->input.held.insert(platform::KeyRight);
        }
        demo::Frame(lanes);
        demo::Frame(order);
        const std::string d = Difference(lanes.VerletList, order.VerletList);
        if (!d.empty()) return "after frame " + std::to_string(frame) + ": " + d;
    }
    return {};
}

template <class S>
class RelaxationLanes : public testing::Test {};
using Programs = testing::Types<demo::Jointsim, demo::JointsimA, demo::JointsimB, demo::JointsimC>;
TYPED_TEST_SUITE(RelaxationLanes, Programs);

// Each width is checked and reported on its own: a fault may lie in one.
TYPED_TEST(RelaxationLanes, EveryWidthGivesTheBitsAndLinesOfTheListOrder) {
    for (const LaneWidth width : demo::LaneWidthsHere()) {
        for (const bool broken : {false, true}) {
            EXPECT_EQ(OddBodiesDifference<TypeParam>(width, broken), "")
                << NameOf(width) << (broken ? ", coordinates not finite" : "");
        }
    }
}

TYPED_TEST(RelaxationLanes, FramesComeOutTheSameAsWithTheListOrder) {
    for (const LaneWidth width : demo::LaneWidthsHere()) {
        EXPECT_EQ(FramesDifference<TypeParam>(width), "") << NameOf(width);
    }
}

}  // namespace
