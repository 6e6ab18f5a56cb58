// The point step: every moving point is integrated with drag, water and
// gravity, pushed off the points of other bodies, lifted in the water,
// stopped at the window's edges and drawn; then offered to the pick of the
// point nearest to the mouse. Point by point: a point is finished before the
// next is touched, though a later point's contacts can still move it.
#pragma once

#include <cmath>
#include <deque>
#include <limits>

#include "demo/contact_grid.h"
#include "demo/world.h"

namespace demo {

// Single-precision constants, widened where they meet double intermediates.
constexpr float WaterLine = 400;  // below it (greater y) a point is in the water
constexpr float Drag = 0.995f;
constexpr float WaterDrag = 0.01f;  // taken off Drag in the water
constexpr float LiftFactor = 0.1f;
constexpr float LiftDepthDivisor = 10;
constexpr float RightEdge = 800;
constexpr float LeftEdge = 0;
constexpr float Floor = 600;

// Position (Verlet) integration: the motion is what moved since the last
// step, damped more in the water; gravity is added to the position alone.
template <class S>
void Integrate(Verlet<typename S::Real>& p) {
    using Real = typename S::Real;
    p.Collided = 0;
    const double w = p.Y > WaterLine ? 1.0 : 0.0;
    const double f = double(Drag) - double(WaterDrag) * w;
    p.VX = Real((double(p.X) - double(p.OX)) * f);
    p.VY = Real((double(p.Y) - double(p.OY)) * f);
    p.OX = p.X;
    p.OY = p.Y;
    p.X = Real(double(p.X) + double(p.VX));
    p.Y = Real(double(p.Y) + double(p.VY) + double(S::gravity));
}

// How two points of different bodies lie, measured before either moves.
struct Separation {
    float dx, dy;  // p - q, rounded to float
    double d;      // distance
    double r;      // sum of the radii
    bool overlaps() const { return d < r && d != 0; }
};

template <class Real>
Separation Measure(const Verlet<Real>& p, const Verlet<Real>& q) {
    const float dx = float(double(p.X) - double(q.X));
    const float dy = float(double(p.Y) - double(q.Y));
    return {dx, dy, std::sqrt(double(dx) * dx + double(dy) * dy), double(p.Siz) + double(q.Siz)};
}

// Pushes two overlapping points apart by their whole overlap: each moves
// r - d away from the other, a fixed q not at all. Positions only, so the
// push carries into the next motion.
template <class Real>
void Push(Verlet<Real>& p, Verlet<Real>& q, const Separation& s) {
    const double tx = (s.d - s.r) * (s.dx / s.d);
    const double ty = (s.d - s.r) * (s.dy / s.d);
    p.X = Real(double(p.X) - tx);
    p.Y = Real(double(p.Y) - ty);
    if (q.active == 1) {
        q.X = Real(double(q.X) + tx);
        q.Y = Real(double(q.Y) + ty);
    }
}

// The contact walk of p over the whole list, as the simulation defines it:
// every point of another body in list order, each pair seeing the positions
// the pairs before it left. Kept as the reference for the grid's walk.
template <class Real>
void CollidePoint(Lists<Real>& lists, Verlet<Real>& p) {
    for (Verlet<Real>& q : lists.VerletList) {
        if (q.ID == p.ID) continue;
        const Separation s = Measure(p, q);
        if (s.overlaps()) Push(p, q, s);
    }
}

// The same walk through the grid. Only the pairs that push change anything,
// so it is enough to find, from p's present position, the first point in
// list order after the last push that overlaps p; push it; and look again
// from where p has moved to. A pushed q is filed again at once; p only once
// its step is done, since the gathers of its own walk leave out its body.
template <class Real>
void CollidePointNearby(Lists<Real>& lists, ContactGrid<Real>& grid, std::vector<int>& near,
                        int pIndex) {
    std::deque<Verlet<Real>>& points = lists.VerletList;
    Verlet<Real>& p = points[std::size_t(pIndex)];
    for (int after = -1;;) {
        const std::size_t nearCount = grid.gather(p.X, p.Y, p.Siz, p.ID, near);
        int next = std::numeric_limits<int>::max();
        Separation first{};
        for (std::size_t i = 0; i < nearCount; ++i) {
            const int qIndex = near[i];
            if (qIndex <= after || qIndex >= next) continue;
            const Verlet<Real>& q = points[std::size_t(qIndex)];
            const Separation s = Measure(p, q);
            if (!s.overlaps()) continue;
            next = qIndex;
            first = s;
        }
        if (next == std::numeric_limits<int>::max()) return;
        Verlet<Real>& q = points[std::size_t(next)];
        Push(p, q, first);
        grid.place(next, q.X, q.Y, q.Siz, q.ID);
        after = next;
    }
}

// A lift on the previous position alone, growing with depth, falling with mass.
template <class Real>
void Lift(Verlet<Real>& p) {
    if (!(p.Y > WaterLine)) return;
    const double depth = double(WaterLine) - double(p.Y);  // negative below the line
    p.OY = Real(double(p.OY) - double(LiftFactor) * (depth / double(LiftDepthDivisor)) *
                                   (1.0 / double(p.mass)));
}

// The overshoot past an edge, kept in the previous position, becomes the
// next step's motion back into the window; the speed before it is dropped.
template <class Real>
void StopAtEdges(Verlet<Real>& p) {
    if (double(p.X) + double(p.Siz) > double(RightEdge)) {
        p.OX = p.X;
        p.X = Real(double(RightEdge) - double(p.Siz));
    } else if (double(p.X) - double(p.Siz) < double(LeftEdge)) {
        p.OX = p.X;
        p.X = Real(double(LeftEdge) + double(p.Siz));
    }
    if (double(p.Y) + double(p.Siz) > double(Floor)) {
        p.OY = p.Y;
        p.Y = Real(double(Floor) - double(p.Siz));
    }
}

template <class Real>
void DrawPoint(platform::Platform& gfx, const Verlet<Real>& p) {
    gfx.setAlpha(p.alpha);
    const double diameter = 2.0 * double(p.Siz);
    gfx.drawOval(float(double(p.X) - double(p.Siz)), float(double(p.Y) - double(p.Siz)),
                 float(diameter), float(diameter));
}

// A running minimum over the list, from the distance remembered since the
// last reset: only a strictly nearer point takes the pick.
template <class S>
void Pick(World<S>& w, Verlet<typename S::Real>& p) {
    using Real = typename S::Real;
    const Real ex = Real(double(p.X) - double(w.gfx.mouseX()));
    const Real ey = Real(double(p.Y) - double(w.gfx.mouseY()));
    const double dist = std::sqrt(double(ex) * double(ex) + double(ey) * double(ey));
    if (dist < double(w.NearestDist)) {
        w.NearestDist = float(dist);
        w.Selected = &p;
    }
}

template <class S>
void UpdateVerlets(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    gfx.setScale(1, 1);
    gfx.setRotation(0);
    gfx.setAlpha(1);
    gfx.setBlend(platform::Alpha);
    gfx.setColor(255, 255, 255);

    // Everything since the last step (relaxation, segments, the pull, new
    // boxes) may have moved points to other cells.
    ContactGrid<typename S::Real>& grid = w.contactGrid;
    const bool useGrid = !w.allPairsContacts;
    int index = 0;
    if (useGrid) {
        for (const auto& p : w.VerletList) grid.place(index++, p.X, p.Y, p.Siz, p.ID);
    }

    index = 0;
    for (Verlet<typename S::Real>& p : w.VerletList) {
        if (p.active == 1) {
            Integrate<S>(p);
            if (useGrid) {
                CollidePointNearby(w, grid, w.nearPoints, index);
            } else {
                CollidePoint(w, p);
            }
            Lift(p);
            StopAtEdges(p);
            if (useGrid) grid.place(index, p.X, p.Y, p.Siz, p.ID);
            DrawPoint(gfx, p);
        }
        if (p.active != 0) Pick(w, p);
        ++index;
    }
    gfx.setAlpha(1);
}

}  // namespace demo
