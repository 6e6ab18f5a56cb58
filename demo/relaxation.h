// The stick relaxation: passes over every stick in creation order, each
// stick moving its two ends along the line between them back towards its
// rest length, the lighter end moving more. Gauss-Seidel: a stick reads the
// positions the sticks before it left. Only X and Y change, so a correction
// carries into the next motion. Where the machine has vector registers the
// passes run group of sticks by group, several at once (relaxation_lanes.h),
// to the same bits; the passes over the list stay as the reference.
#pragma once

#include <cmath>
#include <vector>

#include "demo/relaxation_lanes.h"
#include "demo/world.h"

namespace demo {

// The masses never change, so neither do a stick's weights.
template <class Real>
StickWeights WeightsOf(const Constraint<Real>& stick) {
    const double m1 = stick.v1->mass;
    const double m2 = stick.v2->mass;
    return {float(m1 / (m1 + m2) * 2.0), float(m2 / (m1 + m2) * 2.0)};
}

// softening 1 is a full pass; n removes 1/n of the excess length.
template <class Real>
void RelaxStick(Constraint<Real>& stick, StickWeights weights, double softening) {
    // A full pass divides by nothing: x / 1 is x to the bit, and a division
    // is slow enough to matter here.
    const bool softened = softening != 1.0;
    auto share = [&](double move) { return softened ? move / softening : move; };
    Verlet<Real>& v1 = *stick.v1;
    Verlet<Real>& v2 = *stick.v2;
    const auto [w1, w2] = weights;
    float dx = float(double(v1.X) - double(v2.X));
    float dy = float(double(v1.Y) - double(v2.Y));
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    // The fraction of the present distance by which the stick is too long.
    const double k = (d == 0 || std::isnan(d)) ? 0.0 : (d - double(stick.Length)) / d;
    // Halved, so the weights' factor 2 cancels and both ends share one excess.
    dx = float(double(dx) * 0.5);
    dy = float(double(dy) * 0.5);
    if (v1.active == 1) {
        v1.X = Real(double(v1.X) - share(k * dx * w2));
        v1.Y = Real(double(v1.Y) - share(k * dy * w2));
    }
    if (v2.active == 1) {
        v2.X = Real(double(v2.X) + share(k * dx * w1));
        v2.Y = Real(double(v2.Y) + share(k * dy * w1));
    }
}

template <class Real>
void RelaxStick(Constraint<Real>& stick, double softening) {
    RelaxStick(stick, WeightsOf(stick), softening);
}

// The reference: every pass over the whole list in list order.
template <class S>
void RelaxInListOrder(World<S>& w) {
    for (int pass = 1; pass <= S::relaxPasses; ++pass) {
        const double softening = pass <= S::softenedPasses ? S::softening : 1.0;
        std::size_t i = 0;
        for (Constraint<typename S::Real>& stick : w.ConstraintList) {
            RelaxStick(stick, w.stickWeights[i++], softening);
            if constexpr (S::drawSticks) {
                w.gfx.drawLine(float(stick.v1->X), float(stick.v1->Y), float(stick.v2->X),
                               float(stick.v2->Y));
            }
        }
    }
}

template <class S>
void UpdateConstraints(World<S>& w) {
    std::vector<StickWeights>& weights = w.stickWeights;
    for (std::size_t i = weights.size(); i < w.ConstraintList.size(); ++i) {
        weights.push_back(WeightsOf(w.ConstraintList[i]));
    }
    if (w.relaxLanes == LaneWidth::Scalar) {
        RelaxInListOrder(w);
    } else {
        RelaxInLanes(w, w.relaxLanes);
    }
}

}  // namespace demo
