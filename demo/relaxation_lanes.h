// The relaxation run on groups of sticks in the lanes of vector registers,
// all passes of a batch of groups before the next batch. Each lane does the
// operations RelaxStick does in the same order: add, subtract, multiply,
// divide and square root round alike in a lane and in a scalar register, a
// store to a float point is a conversion to float and back, and nothing is
// fused. The lines of the programs that draw their sticks are kept where
// each pass would have drawn them and drawn in list order at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "demo/lanes.h"
#include "demo/portable_lanes.h"
#include "demo/stick_batches.h"
#include "demo/world.h"
#include "demo/x86_lanes.h"

namespace demo {

// Registers a batch spans. A group's sticks wait on each other's moves,
// through a square root and divisions each, so one register of groups would
// keep the processor waiting; the registers of a batch are independent and
// run side by side.
constexpr std::size_t RegistersABatch = 4;

template <class V, class T>
[[gnu::always_inline]] inline void LoadLanes(V& v, const T* from, std::size_t at) {
    std::memcpy(&v, from + at * (sizeof(V) / sizeof(T)), sizeof v);
}
template <class V, class T>
[[gnu::always_inline]] inline void StoreLanes(T* to, std::size_t at, const V& v) {
    std::memcpy(to + at * (sizeof(V) / sizeof(T)), &v, sizeof v);
}

// All passes of one batch: load the groups' points into lanes, relax, store
// the points that may move.
template <class S, class L>
[[gnu::always_inline]] inline void RelaxBatch(const StickBatch<typename S::Real>& b, std::size_t batch,
                                              LaneScratch& lanes, std::vector<StickLine>& lines,
                                              std::size_t stickCount) {
    using Real = typename S::Real;
    using D = typename L::D;
    using M = typename L::M;
    constexpr std::size_t N = RegistersABatch * L::Count;  // lanes
    const std::size_t points = std::size_t(b.points);
    Verlet<Real>* const* pointAt = &b.pointAt[batch * points * N];
    double* x = lanes.x.data();
    double* y = lanes.y.data();
    std::int64_t* moves = lanes.moves.data();
    for (std::size_t i = 0; i < points * N; ++i) {
        const Verlet<Real>& p = *pointAt[i];
        x[i] = double(p.X);
        y[i] = double(p.Y);
        moves[i] = p.active == 1 ? -1 : 0;
    }
    // coord - step or coord + step (step divided first in a softened pass),
    // stored as Real where the point may move. Subtracting is not adding the
    // negated step: a not-a-number would come out with the other sign.
    auto moveBy = [](D& coord, bool subtract, const D& step, const M& mask, bool softened) {
        const D share = softened ? step / S::softening : step;
        D moved = subtract ? coord - share : coord + share;
        if constexpr (std::is_same_v<Real, float>) L::roundToFloat(moved);
        coord = D((M(moved) & mask) | (M(coord) & ~mask));
    };
    const std::size_t sticks = b.ends.size();
    const double* stickAt = &b.stickAt[batch * sticks * StickValues * N];
    const std::size_t* firstStick = &b.firstStick[batch * N];
    const std::size_t used = b.lanesIn(batch);
    for (int pass = 1; pass <= S::relaxPasses; ++pass) {
        const bool softened = pass <= S::softenedPasses;
        for (std::size_t j = 0; j < sticks; ++j) {
            const std::size_t a = std::size_t(b.ends[j][0]);
            const std::size_t c = std::size_t(b.ends[j][1]);
            for (std::size_t r = 0; r < RegistersABatch; ++r) {
                // Register r of point a, of stick value v.
                const std::size_t ra = a * RegistersABatch + r, rc = c * RegistersABatch + r;
                auto value = [&](StickValue v) { return (j * StickValues + v) * RegistersABatch + r; };
                D length, w1, w2;
                LoadLanes(length, stickAt, value(RestLength));
                LoadLanes(w1, stickAt, value(FirstWeight));
                LoadLanes(w2, stickAt, value(SecondWeight));
                D xa, ya, xc, yc;
                M ma, mc;
                LoadLanes(xa, x, ra);
                LoadLanes(ya, y, ra);
                LoadLanes(xc, x, rc);
                LoadLanes(yc, y, rc);
                LoadLanes(ma, moves, ra);
                LoadLanes(mc, moves, rc);
                D dx = xa - xc;
                D dy = ya - yc;
                L::roundToFloat(dx);
                L::roundToFloat(dy);
                D d = dx * dx + dy * dy;
                L::sqrt(d);
                M still;
                L::zeroOrNaN(d, still);
                const D k = D(M((d - length) / d) & ~still);
                dx *= 0.5;
                dy *= 0.5;
                L::roundToFloat(dx);
                L::roundToFloat(dy);
                moveBy(xa, true, k * dx * w2, ma, softened);
                moveBy(ya, true, k * dy * w2, ma, softened);
                StoreLanes(x, ra, xa);
                StoreLanes(y, ra, ya);
                // The second end reads its place after the first has moved,
                // as in RelaxStick: a stick may hold one point at both ends.
                LoadLanes(xc, x, rc);
                LoadLanes(yc, y, rc);
                moveBy(xc, false, k * dx * w1, mc, softened);
                moveBy(yc, false, k * dy * w1, mc, softened);
                StoreLanes(x, rc, xc);
                StoreLanes(y, rc, yc);
            }
            if constexpr (S::drawSticks) {
                StickLine* passLines = &lines[std::size_t(pass - 1) * stickCount];
                for (std::size_t lane = 0; lane < used; ++lane) {
                    passLines[firstStick[lane] + j] = {float(x[a * N + lane]), float(y[a * N + lane]),
                                                       float(x[c * N + lane]), float(y[c * N + lane])};
                }
            }
        }
    }
    for (std::size_t i = 0; i < points; ++i) {
        for (std::size_t lane = 0; lane < used; ++lane) {
            if (!moves[i * N + lane]) continue;
            Verlet<Real>& p = *pointAt[i * N + lane];
            p.X = Real(x[i * N + lane]);
            p.Y = Real(y[i * N + lane]);
        }
    }
}

template <class S, class L>
[[gnu::always_inline]] inline void RelaxBatches(World<S>& w) {
    // Laid out again when sticks were added or the width changed; widths of
    // one lane count share a layout.
    const std::size_t laneCount = RegistersABatch * L::Count;
    if (w.stickBatches.sticks != w.ConstraintList.size() || w.stickBatches.lanes != laneCount) {
        w.stickBatches.arrange(w.stickGroups, w.ConstraintList, w.stickWeights, laneCount);
    }
    LaneScratch& lanes = w.laneScratch;
    for (const StickBatch<typename S::Real>& b : w.stickBatches.shapes) {
        const std::size_t size = std::size_t(b.points) * laneCount;
        lanes.x.resize(size);
        lanes.y.resize(size);
        lanes.moves.resize(size);
        for (std::size_t batch = 0; batch < b.batches; ++batch) {
            RelaxBatch<S, L>(b, batch, lanes, w.stickLines, w.ConstraintList.size());
        }
    }
}

#if JOINTSIM_X86_64
template <class S>
[[gnu::target("avx512f")]] void RelaxBatchesAvx512(World<S>& w) { RelaxBatches<S, Avx512Lanes>(w); }
template <class S>
[[gnu::target("avx2")]] void RelaxBatchesAvx2(World<S>& w) { RelaxBatches<S, Avx2Lanes>(w); }
#endif

// The passes of UpdateConstraints, group by group in lanes of the given width.
template <class S>
void RelaxInLanes(World<S>& w, LaneWidth width) {
    w.stickGroups.update(w.ConstraintList);
    if constexpr (S::drawSticks) w.stickLines.resize(std::size_t(S::relaxPasses) * w.ConstraintList.size());
    switch (width) {
#if JOINTSIM_X86_64
        case LaneWidth::Avx512: RelaxBatchesAvx512(w); break;
        case LaneWidth::Avx2: RelaxBatchesAvx2(w); break;
        case LaneWidth::Sse2: RelaxBatches<S, Sse2Lanes>(w); break;
#endif
        default: RelaxBatches<S, PortableLanes>(w); break;
    }
    if constexpr (S::drawSticks) {
        for (const StickLine& l : w.stickLines) w.gfx.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
}

}  // namespace demo
