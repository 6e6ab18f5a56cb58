// The demo's records and the lists that hold them: points (Verlet), sticks
// (Constraint), box pictures (PhysicsImage) and obstacle segments (polyseg).
//
// Every record is created by its static Create, appended to its list and
// kept until the program ends: lists only grow, are walked in creation order
// and are deques, so the references that sticks, pictures and the pick hold
// into them never move.
//
// Real is the type of a point's position and motion: float, or double in
// the program that keeps its points in double precision. Everything else is
// single precision or int whatever Real is.
#pragma once

#include <cmath>
#include <deque>
#include <numbers>

#include "platform/platform.h"

namespace demo {

template <class Real>
struct Lists;

// A point mass. It has no velocity of its own: its motion is X - OX, Y - OY.
template <class Real>
struct Verlet {
    Real X = 0, Y = 0;    // position, pixels, y down
    Real OX = 0, OY = 0;  // previous position
    Real VX = 0, VY = 0;  // damped motion added by the last step, gravity not included
    float Siz = 0;        // radius, pixels
    int Collided = 0;     // always 0
    int ID = 0;           // body number: points of one body never collide
    float mass = 0;
    int active = 1;       // 1 moves; 0 is fixed, undrawn and never picked
    float alpha = 0;      // of the drawn disc

    // offsetX, offsetY place the previous position: a point starts with the
    // motion (-offsetX, -offsetY).
    static Verlet& Create(Lists<Real>& lists, Real x, Real y, float radius, float mass, int id,
                          int active, Real offsetX, Real offsetY, float alpha);
};

// A stick holding two points at its rest length.
template <class Real>
struct Constraint {
    Verlet<Real>* v1 = nullptr;
    Verlet<Real>* v2 = nullptr;
    float Length = 0;      // rest length, pixels
    float Elasticity = 0;  // always 0

    // A negative (or not-a-number) length takes the points' present distance.
    static Constraint& Create(Lists<Real>& lists, Verlet<Real>& first, Verlet<Real>& second,
                              float length);
};

// A picture drawn on the midpoint of a stick, turned with it.
template <class Real>
struct PhysicsImage {
    Constraint<Real>* c = nullptr;
    int rotationoffset = 0;  // whole degrees: the stick's angle when the picture was made
    platform::Image image;
    float alph = 0;
    int r = 0, g = 0, b = 0;
    float sclx = 0, scly = 0;
    int blend = 0;  // a platform::Blend code

    // angleFlag 1 records the stick's present angle as rotationoffset; any
    // other value records 0.
    static PhysicsImage& Create(Lists<Real>& lists, Constraint<Real>& stick, platform::Image image,
                                int red, int green, int blue, float alpha, float scaleX,
                                float scaleY, int blend, int angleFlag);
};

// A fixed line segment that points collide with. Never vertical.
struct polyseg {
    float X1 = 0, Y1 = 0;
    float X2 = 0, Y2 = 0;

    // Also adds a fixed point at each end to the point list.
    template <class Real>
    static polyseg& Create(Lists<Real>& lists, float x1, float y1, float x2, float y2);
};

template <class Real>
struct Lists {
    std::deque<Verlet<Real>> VerletList;
    int VerletCount = 0;
    std::deque<Constraint<Real>> ConstraintList;
    int ConstraintCount = 0;
    std::deque<PhysicsImage<Real>> ImageList;
    std::deque<polyseg> PolysegList;
};

// The direction of the line from v2 to v1 in degrees, measured from straight
// down towards the right: 0 with v1 below v2, 90 with v1 to its right, from
// -180 to 180, and 0 when the ends coincide.
template <class Real>
double StickAngle(const Constraint<Real>& stick) {
    const double dx = double(stick.v1->X) - double(stick.v2->X);
    const double dy = double(stick.v1->Y) - double(stick.v2->Y);
    return std::atan2(dx, dy) * (180.0 / std::numbers::pi);
}

template <class Real>
Verlet<Real>& Verlet<Real>::Create(Lists<Real>& lists, Real x, Real y, float radius, float mass,
                                   int id, int active, Real offsetX, Real offsetY, float alpha) {
    Verlet& v = lists.VerletList.emplace_back();
    v.X = x;
    v.Y = y;
    v.OX = Real(double(x) + double(offsetX));
    v.OY = Real(double(y) + double(offsetY));
    v.Siz = radius;
    v.ID = id;
    v.mass = mass;
    v.active = active;
    v.alpha = alpha;
    ++lists.VerletCount;
    return v;
}

template <class Real>
Constraint<Real>& Constraint<Real>::Create(Lists<Real>& lists, Verlet<Real>& first,
                                           Verlet<Real>& second, float length) {
    Constraint& c = lists.ConstraintList.emplace_back();
    c.v1 = &first;
    c.v2 = &second;
    if (length >= 0) {
        c.Length = length;
    } else {
        const double dx = double(first.X) - double(second.X);
        const double dy = double(first.Y) - double(second.Y);
        c.Length = float(std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0)));
    }
    ++lists.ConstraintCount;
    return c;
}

template <class Real>
PhysicsImage<Real>& PhysicsImage<Real>::Create(Lists<Real>& lists, Constraint<Real>& stick,
                                               platform::Image image, int red, int green, int blue,
                                               float alpha, float scaleX, float scaleY, int blend,
                                               int angleFlag) {
    PhysicsImage p;
    p.c = &stick;
    p.image = image;
    // Truncation toward zero decides the whole-degree offset: -134.99999
    // gives -134, so such a picture keeps a tilt of almost a degree.
    p.rotationoffset = angleFlag == 1 ? int(StickAngle(stick)) : 0;
    p.r = red;
    p.g = green;
    p.b = blue;
    p.alph = alpha;
    p.sclx = scaleX;
    p.scly = scaleY;
    p.blend = blend;
    return lists.ImageList.emplace_back(p);
}

template <class Real>
polyseg& polyseg::Create(Lists<Real>& lists, float x1, float y1, float x2, float y2) {
    polyseg s;
    s.X1 = x1;
    s.Y1 = y1;
    s.X2 = x2;
    s.Y2 = y2;
    Verlet<Real>::Create(lists, x1, y1, 0, 1, 0, 0, 0, 0, 0);
    Verlet<Real>::Create(lists, x2, y2, 0, 1, 0, 0, 0, 0, 0);
    return lists.PolysegList.emplace_back(s);
}

}  // namespace demo
