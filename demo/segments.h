// The obstacle segments' pass: every point is tested against every segment
// in turn and pushed out to its radius from the segment's line, on the side
// where its centre lies. A circle counts as touching a segment when the foot
// of the perpendicular from its centre falls within the segment's x range.
#pragma once

#include "demo/geometry.h"
#include "demo/world.h"

namespace demo {

template <class S>
void CollideVerletSegments(World<S>& w, Verlet<typename S::Real>& v) {
    using Real = typename S::Real;
    for (const polyseg& s : w.PolysegList) {
        // Drawn once for every point: an opaque line over itself changes
        // nothing, so the number of points costs time, not looks.
        w.gfx.drawLine(s.X1, s.Y1, s.X2, s.Y2);
        const Intersection hit = LineCircleIntersect({s.X1, s.Y1}, {s.X2, s.Y2},
                                                     {float(v.X), float(v.Y)}, v.Siz);
        if (hit.count != 2) continue;
        const auto& [a, b] = hit.points;
        // The midpoint of the two crossings is the foot of the perpendicular.
        const double mx = (double(a[0]) + double(b[0])) / 2;
        const double my = (double(a[1]) + double(b[1])) / 2;
        const bool onSegment = (s.X1 <= mx && mx <= s.X2) || (s.X2 <= mx && mx <= s.X1);
        if (!onSegment) continue;
        const PointPair pushed = PushCircleOut(float(mx), float(my), float(v.X), float(v.Y), v.Siz);
        v.X = Real(pushed[0]);
        v.Y = Real(pushed[1]);
    }
}

// The triangle standing in the water: apex on the water line, base on
// y = 500. Its six end points are the first points of the list.
template <class S>
void BuildTriangle(World<S>& w) {
    polyseg::Create(w, 100, 500, 400, 400);
    polyseg::Create(w, 700, 500, 400, 400);
    polyseg::Create(w, 100, 500, 700, 500);
}

// Visits every point, fixed or not: a fixed end point has radius 0 and
// cannot be pushed.
template <class S>
void CollideSegments(World<S>& w) {
    for (Verlet<typename S::Real>& v : w.VerletList) CollideVerletSegments(w, v);
}

}  // namespace demo
