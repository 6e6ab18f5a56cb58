// The groups of sticks laid out for the relaxation in vector lanes: groups
// of one shape side by side, one group a lane, so that a lane of each vector
// holds the same point or stick of its own group. A batch short of groups is
// filled with a fixed point that no stick moves and that is never stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "demo/records.h"
#include "demo/stick_groups.h"

namespace demo {

// How a stick's correction is shared: each end moves in proportion to the
// other end's mass.
struct StickWeights {
    float w1, w2;
};

// A stick line as a pass draws it, right after that stick's moves.
struct StickLine {
    float x1, y1, x2, y2;
};

// A batch's points lane by lane, point after point: plain memory, read and
// written a whole vector at a time.
struct LaneScratch {
    std::vector<double> x, y;
    std::vector<std::int64_t> moves;  // all ones where the point may move
};

// What a lane reads of a stick: its rest length and its two weights.
enum StickValue { RestLength, FirstWeight, SecondWeight, StickValues };

template <class Real>
struct StickBatch {
    int points = 0;
    std::vector<std::array<int, 2>> ends;  // each stick's two points in the group
    std::size_t laneCount = 0;             // groups a batch
    std::size_t batches = 0;
    std::size_t lastLanes = 0;             // groups in the last batch
    std::vector<Verlet<Real>*> pointAt;    // [batch][point][lane]
    std::vector<double> stickAt;           // [batch][stick][StickValue][lane]
    std::vector<std::size_t> firstStick;   // [batch][lane]: the group's first stick in the list

    std::size_t lanesIn(std::size_t batch) const { return batch + 1 < batches ? laneCount : lastLanes; }
};

template <class Real>
struct StickBatches {
    std::vector<StickBatch<Real>> shapes;
    std::size_t sticks = 0;  // sticks laid out
    std::size_t lanes = 0;   // groups a batch

    // Called from the relaxation only when sticks were added: not inlined,
    // so the vector code around it stays as small as it was.
    [[gnu::noinline]]
    void arrange(const StickGroups<Real>& groups, const std::deque<Constraint<Real>>& list,
                 const std::vector<StickWeights>& weights, std::size_t laneCount) {
        shapes.clear();
        for (const StickShape<Real>& shape : groups.shapes()) {
            StickBatch<Real>& b = shapes.emplace_back();
            b.points = shape.points;
            b.ends = shape.ends;
            b.laneCount = laneCount;
            const std::size_t groupCount = shape.firstSticks.size();
            b.batches = (groupCount + laneCount - 1) / laneCount;
            b.lastLanes = groupCount - (b.batches - 1) * laneCount;
            for (std::size_t batch = 0; batch < b.batches; ++batch) {
                const std::size_t g0 = batch * laneCount;  // the group in lane 0
                auto taken = [&](std::size_t lane) { return g0 + lane < groupCount; };
                for (std::size_t point = 0; point < std::size_t(b.points); ++point) {
                    for (std::size_t lane = 0; lane < laneCount; ++lane) {
                        b.pointAt.push_back(taken(lane) ? shape.groupPoints[(g0 + lane) * std::size_t(b.points) + point]
                                                        : &idle);
                    }
                }
                for (std::size_t stick = 0; stick < b.ends.size(); ++stick) {
                    for (int value = 0; value < StickValues; ++value) {
                        for (std::size_t lane = 0; lane < laneCount; ++lane) {
                            b.stickAt.push_back(
                                taken(lane) ? valueOf(list, weights, shape.firstSticks[g0 + lane] + stick, value) : 0.0);
                        }
                    }
                }
                for (std::size_t lane = 0; lane < laneCount; ++lane) {
                    b.firstStick.push_back(taken(lane) ? shape.firstSticks[g0 + lane] : 0);
                }
            }
        }
        sticks = list.size();
        lanes = laneCount;
    }

    // Fills the lanes no group takes: fixed, so never stored, and at
    // distance 0 from itself, so never moved.
    inline static Verlet<Real> idle = [] {
        Verlet<Real> v;
        v.active = 0;
        return v;
    }();

private:
    static double valueOf(const std::deque<Constraint<Real>>& list, const std::vector<StickWeights>& weights,
                          std::size_t stick, int value) {
        switch (value) {
            case RestLength: return double(list[stick].Length);
            case FirstWeight: return double(weights[stick].w1);
            default: return double(weights[stick].w2);
        }
    }
};

}  // namespace demo
