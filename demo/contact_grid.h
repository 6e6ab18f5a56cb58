// Which points a stepped point could touch, found in a grid of square cells
// instead of by testing every point of the list.
//
// A pair is pushed only when the distance d between the points is below the
// sum r of their radii, and d is never less than the float-rounded |dx| or
// |dy| of the pair. So a point farther than r along either axis can never be
// pushed, and leaving it out changes no result. The grid is a hash of cells,
// so points thrown far outside the window cost no more than points inside.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace demo {

class ContactGrid {
public:
    // Files the point with this list index at (x, y), or files it again if it
    // has moved to another cell. A point that is not finite is filed nowhere:
    // it can never be pushed, nor push another.
    void place(int index, double x, double y, float radius) {
        if (radius > maxRadius_) maxRadius_ = radius;
        if (index >= int(filedAt_.size())) {
            filedAt_.resize(std::size_t(index) + 1, Nowhere);
            at_.resize(std::size_t(index) + 1);
        }
        at_[std::size_t(index)] = {x, y};
        const std::uint64_t key = keyAt(x, y);
        std::uint64_t& filed = filedAt_[std::size_t(index)];
        if (key == filed) return;
        if (filed != Nowhere) {
            std::vector<int>& from = cell(filed);
            removeFrom(from, index);
            if (from.empty()) --occupied_;
        }
        if (key != Nowhere) {
            std::vector<int>& to = cell(key);
            if (to.empty()) ++occupied_;
            to.push_back(index);
        }
        filed = key;
    }

    // Forgets the cells that points have passed through and left, once they
    // are most of the table, so that the grid grows with the points alone.
    void forgetEmptyCells() {
        if (live_ < 2 * occupied_ + 1024) return;
        keys_.assign(keys_.size(), Nowhere);
        live_ = 0;
        occupied_ = 0;
        for (std::size_t index = 0; index < filedAt_.size(); ++index) {
            if (filedAt_[index] == Nowhere) continue;
            std::vector<int>& to = cell(filedAt_[index]);
            if (to.empty()) ++occupied_;
            to.push_back(int(index));
        }
    }

    // Gathers into `near` every point filed within reach of a circle of the
    // given radius about (x, y): a superset, in no particular order, of the
    // points such a circle could touch. Points must be placed again whenever
    // they move.
    void gather(double x, double y, float radius, std::vector<int>& near) const {
        near.clear();
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // Rounding the pair's differences to float can bring a point nearer
        // by a relative 2^-23 at most; the margin covers that many times over.
        const double touch = double(radius) + double(maxRadius_);
        const double reachX = touch * 1.001 + std::abs(x) * 1e-6 + 1.0;
        const double reachY = touch * 1.001 + std::abs(y) * 1e-6 + 1.0;
        const std::int64_t x0 = cellOf(x - reachX), x1 = cellOf(x + reachX);
        const std::int64_t y0 = cellOf(y - reachY), y1 = cellOf(y + reachY);
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const std::vector<int>* points = find(pack(cx, cy));
                if (points == nullptr) continue;
                for (const int index : *points) {
                    const Position& q = at_[std::size_t(index)];
                    if (std::abs(q.x - x) <= reachX && std::abs(q.y - y) <= reachY) {
                        near.push_back(index);
                    }
                }
            }
        }
    }

private:
    // A power of two, so x / CellSize is exact; a little more than the reach
    // of a box's points, so a point looks in four to nine cells.
    static constexpr double CellSize = 128;
    static constexpr std::int64_t CellLimit = std::int64_t(1) << 30;  // cells beyond share the last
    static constexpr std::uint64_t Nowhere = ~std::uint64_t(0);

    static std::int64_t cellOf(double v) {
        const double c = std::floor(v / CellSize);
        if (!(c > -double(CellLimit))) return -CellLimit;
        if (!(c < double(CellLimit))) return CellLimit;
        return std::int64_t(c);
    }

    static std::uint64_t pack(std::int64_t cx, std::int64_t cy) {
        return (std::uint64_t(cx + CellLimit) << 32) | std::uint64_t(cy + CellLimit);
    }

    static std::uint64_t keyAt(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return Nowhere;
        return pack(cellOf(x), cellOf(y));
    }

    static void removeFrom(std::vector<int>& points, int index) {
        for (int& p : points) {
            if (p == index) {
                p = points.back();
                points.pop_back();
                return;
            }
        }
    }

    // --- An open-addressing hash from a cell's key to its points ----------

    static std::size_t hash(std::uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return std::size_t(key);
    }

    const std::vector<int>* find(std::uint64_t key) const {
        if (keys_.empty()) return nullptr;
        const std::size_t mask = keys_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (keys_[i] == key) return &cells_[slots_[i]];
            if (keys_[i] == Nowhere) return nullptr;
        }
    }

    // The key's points, made empty if the key is new. The vectors of
    // forgotten cells are used again.
    std::vector<int>& cell(std::uint64_t key) {
        if ((live_ + 1) * 2 > keys_.size()) grow();
        const std::size_t mask = keys_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (keys_[i] == key) return cells_[slots_[i]];
            if (keys_[i] == Nowhere) {
                keys_[i] = key;
                slots_[i] = live_;
                if (live_ == cells_.size()) cells_.emplace_back();
                cells_[live_].clear();
                return cells_[live_++];
            }
        }
    }

    void grow() {
        const std::vector<std::uint64_t> oldKeys = std::move(keys_);
        const std::vector<std::size_t> oldSlots = std::move(slots_);
        const std::size_t size = oldKeys.empty() ? 1024 : oldKeys.size() * 2;
        keys_.assign(size, Nowhere);
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] == Nowhere) continue;
            for (std::size_t j = hash(oldKeys[i]) & (size - 1);; j = (j + 1) & (size - 1)) {
                if (keys_[j] == Nowhere) {
                    keys_[j] = oldKeys[i];
                    slots_[j] = oldSlots[i];
                    break;
                }
            }
        }
    }

    std::vector<std::uint64_t> keys_;  // Nowhere marks a free slot
    std::vector<std::size_t> slots_;   // where each key's points are in cells_
    std::vector<std::vector<int>> cells_;  // the first live_ are in use
    std::size_t live_ = 0;                 // cells in the table
    std::size_t occupied_ = 0;             // of those, the ones holding points
    struct Position {
        double x, y;
    };
    std::vector<std::uint64_t> filedAt_;   // each point's cell key, by list index
    std::vector<Position> at_;             // and where it was filed
    float maxRadius_ = 0;
};

}  // namespace demo
