// Line and circle geometry for the obstacle segments: where an unbounded
// line crosses a circle, and how far a circle's centre must move off a
// contact point for the point to lie on the circle.
#pragma once

#include <array>

namespace demo {

using PointPair = std::array<float, 2>;  // x, y in pixels

// Zero, one or two points. Of two, the one taken with the positive root
// comes first, and its x is never less than the other's.
struct Intersection {
    int count = 0;
    std::array<PointPair, 2> points{};
};

// The crossings of the line through p1 and p2 (never vertical: the line is
// taken as y = m x + c) with the circle about centre of radius r. A vertical
// line gives one point whose coordinates are not numbers.
Intersection LineCircleIntersect(PointPair p1, PointPair p2, PointPair centre, float r);

// The centre (cx, cy) moved along the ray from (px, py) through it to a
// distance of exactly r from (px, py) when it lies closer than r; otherwise
// (farther, at the contact point itself, or not a number) unchanged.
PointPair PushCircleOut(float px, float py, float cx, float cy, float r);

}  // namespace demo
