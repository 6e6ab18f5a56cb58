// The two bodies the programs without the triangle start with: 100 by 50
// rectangles braced by one diagonal, heavy discs on the left corners and
// light ones on the right, at rest; and the arrow keys that nudge one point
// of the first.
#pragma once

#include "demo/world.h"

namespace demo {

struct RestingPoint {
    float x, y, radius, mass;
};

// A body's four points in creation order; the second body is the first
// moved 200 pixels right, with lighter left corners.
constexpr RestingPoint FirstBody[4] = {
    {100, 100, 21, 5}, {200, 150, 11, 1}, {200, 100, 11, 1}, {100, 150, 21, 5}};
constexpr RestingPoint SecondBody[4] = {
    {300, 100, 21, 2}, {400, 150, 11, 1}, {400, 100, 11, 1}, {300, 150, 21, 2}};

// Sticks by the body's point numbers, first end first: the diagonal, the
// top, right, left and bottom edges.
constexpr int RestingSticks[5][2] = {{1, 2}, {1, 3}, {3, 2}, {1, 4}, {4, 2}};

// What one held arrow key adds to the kicked point's motion, in pixels.
constexpr float Kick = 1.3f;

// Returns the body's fourth point.
template <class S>
Verlet<typename S::Real>& BuildRestingBody(World<S>& w, const RestingPoint (&body)[4], int id) {
    using Real = typename S::Real;
    Verlet<Real>* points[4];
    for (int i = 0; i < 4; ++i) {
        const RestingPoint& p = body[i];
        points[i] = &Verlet<Real>::Create(w, p.x, p.y, p.radius, p.mass, id, 1, 0, 0, 1.0f);
    }
    for (const auto& [a, b] : RestingSticks) {
        Constraint<Real>::Create(w, *points[a - 1], *points[b - 1], -1);
    }
    return *points[3];
}

template <class S>
void BuildRestingBodies(World<S>& w) {
    w.Kicked = &BuildRestingBody(w, FirstBody, 1);
    BuildRestingBody(w, SecondBody, 2);
}

// Each held key moves the previous position against its direction, which
// adds Kick to the next motion that way; the position itself stays.
template <class S>
void NudgeWithArrowKeys(World<S>& w) {
    using Real = typename S::Real;
    Verlet<Real>& p = *w.Kicked;
    platform::Platform& gfx = w.gfx;
    if (gfx.keyDown(platform::KeyRight)) p.OX = Real(double(p.OX) - double(Kick));
    if (gfx.keyDown(platform::KeyLeft)) p.OX = Real(double(p.OX) + double(Kick));
    if (gfx.keyDown(platform::KeyUp)) p.OY = Real(double(p.OY) + double(Kick));
    if (gfx.keyDown(platform::KeyDown)) p.OY = Real(double(p.OY) - double(Kick));
}

}  // namespace demo
