// The sticks cut into groups that share no point, and the groups sorted by
// shape. A stick reads and moves only its two ends, so the passes over one
// group never see another group's moves: the relaxation may run all passes
// of one group before the next, or several groups of one shape side by side,
// and get the bits the passes over the whole list give, as long as each
// group keeps its own sticks in list order. A box is a group; so is any run
// of sticks that some later stick ties back to an earlier one.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "demo/records.h"

namespace demo {

// Groups of one shape: the same number of sticks between the same points,
// numbered within the group by first appearance.
template <class Real>
struct StickShape {
    int points = 0;
    std::vector<std::array<int, 2>> ends;   // each stick's two points
    std::vector<std::size_t> firstSticks;   // each group's first stick in the list
    std::vector<Verlet<Real>*> groupPoints;  // each group's points, group after group
};

template <class Real>
class StickGroups {
public:
    // Takes in the sticks appended since the last call. Sticks never change
    // their ends, so only the new ones can join or merge groups.
    void update(const std::deque<Constraint<Real>>& sticks) {
        if (taken_ == sticks.size()) return;
        for (std::size_t s = taken_; s < sticks.size(); ++s) {
            starts_.push_back(s);
            for (const Verlet<Real>* p : {sticks[s].v1, sticks[s].v2}) {
                const auto [last, isNew] = lastStick_.try_emplace(p, s);
                // A point held by an earlier group: that group, and every
                // group after it, become one with this stick.
                while (!isNew && starts_.back() > last->second) starts_.pop_back();
                last->second = s;
            }
        }
        taken_ = sticks.size();
        sortByShape(sticks);
    }

    const std::vector<StickShape<Real>>& shapes() const { return shapes_; }

private:
    void sortByShape(const std::deque<Constraint<Real>>& sticks) {
        shapes_.clear();
        std::map<std::vector<std::array<int, 2>>, std::size_t> shapeOf;
        std::vector<Verlet<Real>*> points;
        std::vector<std::array<int, 2>> ends;
        for (std::size_t g = 0; g < starts_.size(); ++g) {
            const std::size_t end = g + 1 < starts_.size() ? starts_[g + 1] : sticks.size();
            points.clear();
            ends.clear();
            auto number = [&](Verlet<Real>* p) {
                for (std::size_t i = 0; i < points.size(); ++i) {
                    if (points[i] == p) return int(i);
                }
                points.push_back(p);
                return int(points.size() - 1);
            };
            for (std::size_t s = starts_[g]; s < end; ++s) {
                const int a = number(sticks[s].v1);
                ends.push_back({a, number(sticks[s].v2)});
            }
            const auto [found, isNew] = shapeOf.try_emplace(ends, shapes_.size());
            if (isNew) shapes_.push_back({int(points.size()), ends, {}, {}});
            StickShape<Real>& shape = shapes_[found->second];
            shape.firstSticks.push_back(starts_[g]);
            shape.groupPoints.insert(shape.groupPoints.end(), points.begin(), points.end());
        }
    }

    std::size_t taken_ = 0;
    std::vector<std::size_t> starts_;  // each group's first stick, in list order
    std::unordered_map<const Verlet<Real>*, std::size_t> lastStick_;  // the last stick holding a point
    std::vector<StickShape<Real>> shapes_;
};

}  // namespace demo
