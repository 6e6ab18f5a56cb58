#include "demo/geometry.h"

#include <cmath>

namespace demo {

// The crossings are the roots in x of A x^2 + B x + Cq = 0. Which values are
// rounded to float is part of the result: m, c0, A, B and the roots are,
// k, Cq and the discriminant are not.
Intersection LineCircleIntersect(PointPair p1, PointPair p2, PointPair centre, float r) {
    const auto [x1, y1] = p1;
    const auto [x2, y2] = p2;
    const auto [cx, cy] = centre;
    const float m = float((double(y2) - double(y1)) / (double(x2) - double(x1)));
    const float c0 = float(double(y2) - double(m) * double(x2));
    const double k = double(c0) - double(cy);
    const float A = float(double(m) * double(m) + 1.0);
    const float B = float(2.0 * double(m) * k - 2.0 * double(cx));
    const double Cq = (k * k + double(cx) * double(cx)) - double(r) * double(r);
    const double D = double(B) * double(B) - 4.0 * double(A) * Cq;

    Intersection result;
    if (D > 0) {
        const double s = std::sqrt(D);
        const float xa = float((-double(B) + s) / (2.0 * double(A)));
        const float xb = float((-double(B) - s) / (2.0 * double(A)));
        const float ya = float(double(m) * double(xa) + double(c0));
        const float yb = float(double(m) * double(xb) + double(c0));
        result.count = 2;
        result.points = {PointPair{xa, ya}, PointPair{xb, yb}};
    } else if (D < 0) {
        result.count = 0;
    } else {
        // A touch (D == 0), or a vertical line, whose D is not a number.
        const float x = float(-double(B) / (2.0 * double(A)));
        const float y = float(double(c0) - (double(B) * double(m)) / (2.0 * double(A)));
        result.count = 1;
        result.points[0] = {x, y};
    }
    return result;
}

PointPair PushCircleOut(float px, float py, float cx, float cy, float r) {
    const double dx = double(px) - double(cx);
    const double dy = double(py) - double(cy);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < r && d > 0) {
        const double moveX = (dx / d) * double(r);
        const double moveY = (dy / d) * double(r);
        return {float(double(px) - moveX), float(double(py) - moveY)};
    }
    return {cx, cy};
}

}  // namespace demo
