// The relaxation run on groups of sticks in the lanes of vector registers,
// all passes of a batch of groups before the next batch. Each lane does the
// operations RelaxStick does in the same order: add, subtract, multiply,
// divide and square root round alike in a lane and in a scalar register, a
// store to a float point is a conversion to float and back, and nothing is
// fused. The lines of the programs that draw their sticks are kept where
// each pass would have drawn them and drawn in list order at the end.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "demo/stick_batches.h"
#include "demo/world.h"

namespace demo {

template <int N>
struct Lanes {
    typedef double D __attribute__((vector_size(N * 8)));
    typedef float F __attribute__((vector_size(N * 4)));
    typedef std::int64_t M __attribute__((vector_size(N * 8)));  // all ones where true
};

// The square roots need the instructions of their width; in place, since a
// vector passed by value to a function built for another width would change
// the calling convention.
inline void SqrtInPlace(Lanes<2>::D& v) { v = _mm_sqrt_pd(v); }
[[gnu::target("avx2")]] inline void SqrtInPlace(Lanes<4>::D& v) { v = _mm256_sqrt_pd(v); }
[[gnu::target("avx512f")]] inline void SqrtInPlace(Lanes<8>::D& v) { v = _mm512_mask_sqrt_pd(v, 0xFF, v); }

// In place too, for the same reason.
template <int N>
[[gnu::always_inline]] inline void RoundToFloat(typename Lanes<N>::D& v) {
    v = __builtin_convertvector(__builtin_convertvector(v, typename Lanes<N>::F),
                                typename Lanes<N>::D);
}

// A batch's points lane by lane, point after point: plain memory, read and
// written a whole vector at a time.
struct LaneScratch {
    std::vector<double> x, y;
    std::vector<std::int64_t> moves;  // all ones where the point may move
};

template <class V, class T>
[[gnu::always_inline]] inline void LoadLanes(V& v, const std::vector<T>& from, std::size_t at) {
    std::memcpy(&v, &from[at * (sizeof(V) / sizeof(T))], sizeof v);
}
template <class V, class T>
[[gnu::always_inline]] inline void StoreLanes(std::vector<T>& to, std::size_t at, const V& v) {
    std::memcpy(&to[at * (sizeof(V) / sizeof(T))], &v, sizeof v);
}

// All passes of one batch: load the groups' points into lanes, relax, store
// the points that may move.
template <class S, int N>
[[gnu::always_inline]] inline void RelaxBatch(const StickBatch<typename S::Real>& b, std::size_t batch,
                                              LaneScratch& lanes, std::vector<StickLine>& lines,
                                              std::size_t stickCount) {
    using Real = typename S::Real;
    using D = typename Lanes<N>::D;
    using M = typename Lanes<N>::M;
    const std::size_t points = std::size_t(b.points);
    Verlet<Real>* const* pointAt = &b.pointAt[batch * points * N];
    for (std::size_t i = 0; i < points * N; ++i) {
        const Verlet<Real>& p = *pointAt[i];
        lanes.x[i] = double(p.X);
        lanes.y[i] = double(p.Y);
        lanes.moves[i] = p.active == 1 ? -1 : 0;
    }
    // coord - step or coord + step (step divided first in a softened pass),
    // stored as Real where the point may move. Subtracting is not adding the
    // negated step: a not-a-number would come out with the other sign.
    auto moveBy = [](D& coord, bool subtract, const D& step, const M& mask, bool softened) {
        const D share = softened ? step / S::softening : step;
        D moved = subtract ? coord - share : coord + share;
        if constexpr (std::is_same_v<Real, float>) RoundToFloat<N>(moved);
        coord = mask ? moved : coord;
    };
    const std::size_t sticks = b.ends.size();
    const double* stickAt = &b.stickAt[batch * sticks * StickValues * N];
    const std::size_t* firstStick = &b.firstStick[batch * N];
    const std::size_t used = b.lanesIn(batch);
    for (int pass = 1; pass <= S::relaxPasses; ++pass) {
        const bool softened = pass <= S::softenedPasses;
        for (std::size_t j = 0; j < sticks; ++j) {
            D length, w1, w2;
            std::memcpy(&length, stickAt + (j * StickValues + RestLength) * N, sizeof(D));
            std::memcpy(&w1, stickAt + (j * StickValues + FirstWeight) * N, sizeof(D));
            std::memcpy(&w2, stickAt + (j * StickValues + SecondWeight) * N, sizeof(D));
            const std::size_t a = std::size_t(b.ends[j][0]);
            const std::size_t c = std::size_t(b.ends[j][1]);
            D xa, ya, xc, yc;
            M ma, mc;
            LoadLanes(xa, lanes.x, a);
            LoadLanes(ya, lanes.y, a);
            LoadLanes(xc, lanes.x, c);
            LoadLanes(yc, lanes.y, c);
            LoadLanes(ma, lanes.moves, a);
            LoadLanes(mc, lanes.moves, c);
            D dx = xa - xc;
            D dy = ya - yc;
            RoundToFloat<N>(dx);
            RoundToFloat<N>(dy);
            D d = dx * dx + dy * dy;
            SqrtInPlace(d);
            const M still = (d == 0) | (d != d);
            const D k = still ? D{} : (d - length) / d;
            dx *= 0.5;
            dy *= 0.5;
            RoundToFloat<N>(dx);
            RoundToFloat<N>(dy);
            moveBy(xa, true, k * dx * w2, ma, softened);
            moveBy(ya, true, k * dy * w2, ma, softened);
            StoreLanes(lanes.x, a, xa);
            StoreLanes(lanes.y, a, ya);
            // The second end reads its place after the first has moved, as
            // in RelaxStick: a stick may hold one point at both ends.
            LoadLanes(xc, lanes.x, c);
            LoadLanes(yc, lanes.y, c);
            moveBy(xc, false, k * dx * w1, mc, softened);
            moveBy(yc, false, k * dy * w1, mc, softened);
            StoreLanes(lanes.x, c, xc);
            StoreLanes(lanes.y, c, yc);
            if constexpr (S::drawSticks) {
                StickLine* passLines = &lines[std::size_t(pass - 1) * stickCount];
                for (std::size_t lane = 0; lane < used; ++lane) {
                    passLines[firstStick[lane] + j] = {
                        float(lanes.x[a * N + lane]), float(lanes.y[a * N + lane]),
                        float(lanes.x[c * N + lane]), float(lanes.y[c * N + lane])};
                }
            }
        }
    }
    for (std::size_t i = 0; i < points; ++i) {
        for (std::size_t lane = 0; lane < used; ++lane) {
            if (!lanes.moves[i * N + lane]) continue;
            Verlet<Real>& p = *pointAt[i * N + lane];
            p.X = Real(lanes.x[i * N + lane]);
            p.Y = Real(lanes.y[i * N + lane]);
        }
    }
}

template <class S, int N>
[[gnu::always_inline]] inline void RelaxBatches(World<S>& w) {
    LaneScratch lanes;
    for (const StickBatch<typename S::Real>& b : w.stickBatches.shapes) {
        const std::size_t size = std::size_t(b.points) * N;
        lanes.x.resize(size);
        lanes.y.resize(size);
        lanes.moves.resize(size);
        for (std::size_t batch = 0; batch < b.batches; ++batch) {
            RelaxBatch<S, N>(b, batch, lanes, w.stickLines, w.ConstraintList.size());
        }
    }
}

template <class S>
[[gnu::target("avx512f")]] void RelaxBatchesAvx512(World<S>& w) { RelaxBatches<S, 8>(w); }
template <class S>
[[gnu::target("avx2")]] void RelaxBatchesAvx2(World<S>& w) { RelaxBatches<S, 4>(w); }
template <class S>
void RelaxBatchesSse2(World<S>& w) { RelaxBatches<S, 2>(w); }

// The passes of UpdateConstraints, group by group in lanes of the given width.
template <class S>
void RelaxInLanes(World<S>& w, LaneWidth width) {
    w.stickGroups.update(w.ConstraintList);
    const std::size_t lanes = std::size_t(width);
    if (w.stickBatches.sticks != w.ConstraintList.size() || w.stickBatches.lanes != lanes) {
        w.stickBatches.arrange(w.stickGroups, w.ConstraintList, w.stickWeights, lanes);
    }
    if constexpr (S::drawSticks) w.stickLines.resize(std::size_t(S::relaxPasses) * w.ConstraintList.size());
    switch (width) {
        case LaneWidth::Avx512: RelaxBatchesAvx512(w); break;
        case LaneWidth::Avx2: RelaxBatchesAvx2(w); break;
        default: RelaxBatchesSse2(w); break;
    }
    if constexpr (S::drawSticks) {
        for (const StickLine& l : w.stickLines) w.gfx.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
}

}  // namespace demo
