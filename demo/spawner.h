// The box spawner: four corner points held square by four edges and two
// diagonals, and a picture on the first diagonal. In the program with
// eight-point boxes each corner also gets an outer point braced by the two
// corners beside it.
#pragma once

#include "demo/world.h"

namespace demo {

// The side of every box: the float nearest 64/3. Each point's radius is the
// whole side, so neighbouring boxes keep a box's width apart.
constexpr float BoxSide = 21.333334f;

template <class S>
void CreateBox(World<S>& w, float x, float y, float mass, int id) {
    using Real = typename S::Real;
    using Point = Verlet<Real>;
    using Stick = Constraint<Real>;
    // Single-precision sums for float points, exact ones for double points.
    const Real left = Real(x);
    const Real top = Real(y);
    const Real right = Real(double(x) + double(BoxSide));
    const Real bottom = Real(double(y) + double(BoxSide));
    auto corner = [&](Real cx, Real cy) -> Point& {
        return Point::Create(w, cx, cy, BoxSide, mass, id, 1, 0, 0, 0);
    };
    Point& topLeft = corner(left, top);
    Point& topRight = corner(right, top);
    Point& bottomRight = corner(right, bottom);
    Point& bottomLeft = corner(left, bottom);

    Point* outer[4] = {};
    if constexpr (S::outerPoints) {
        const Real half = Real(double(BoxSide) / 2);
        const float radius = float(double(BoxSide) / 2);
        auto outerPoint = [&](Real ox, Real oy) {
            return &Point::Create(w, ox, oy, radius, mass, id, 1, 0, 0, 0);
        };
        outer[0] = outerPoint(left - half, top - half);
        outer[1] = outerPoint(right + half, top - half);
        outer[2] = outerPoint(right + half, bottom + half);
        outer[3] = outerPoint(left - half, bottom + half);
    }

    Stick::Create(w, topLeft, topRight, -1);
    Stick& diagonal = Stick::Create(w, topLeft, bottomRight, -1);
    PhysicsImage<Real>::Create(w, diagonal, w.PhysImg, 255, 255, 255, 1.0f, 1.0f, 1.0f,
                               platform::Alpha, 1);
    Stick::Create(w, topLeft, bottomLeft, -1);
    Stick::Create(w, topRight, bottomRight, -1);
    Stick::Create(w, topRight, bottomLeft, -1);
    Stick::Create(w, bottomRight, bottomLeft, -1);

    if constexpr (S::outerPoints) {
        // Each outer point hangs from the two corners beside the one it lies
        // beyond, never from that corner itself.
        Stick::Create(w, *outer[0], topRight, -1);
        Stick::Create(w, *outer[0], bottomLeft, -1);
        Stick::Create(w, *outer[1], topLeft, -1);
        Stick::Create(w, *outer[1], bottomRight, -1);
        Stick::Create(w, *outer[2], topRight, -1);
        Stick::Create(w, *outer[2], bottomLeft, -1);
        Stick::Create(w, *outer[3], bottomRight, -1);
        Stick::Create(w, *outer[3], topLeft, -1);
    }
}

}  // namespace demo
