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
    // Files the point with this list index at (x, y): in another cell if it
    // has moved to one. A point that is not finite is filed nowhere: it can
    // never be pushed, nor push another.
    void place(int index, double x, double y, float radius) {
        if (radius > maxRadius_) maxRadius_ = radius;
        if (index >= int(filed_.size())) filed_.resize(std::size_t(index) + 1);
        Filed& filed = filed_[std::size_t(index)];
        const std::uint64_t key = keyAt(x, y);
        if (key == filed.key) {
            if (key != Nowhere) cells_[filed.cell][filed.slot] = {x, y, index};
            return;
        }
        if (filed.key != Nowhere) remove(filed);
        filed.key = key;
        if (key != Nowhere) add(filed, {x, y, index});
    }

    // Forgets the cells that points have passed through and left, once they
    // are most of the table, so that the grid grows with the points alone.
    void forgetEmptyCells() {
        if (live_ < 2 * occupied_ + 1024) return;
        std::vector<Entry> entries;
        for (std::size_t c = 0; c < live_; ++c) {
            entries.insert(entries.end(), cells_[c].begin(), cells_[c].end());
        }
        keys_.assign(keys_.size(), Nowhere);
        live_ = 0;
        occupied_ = 0;
        for (const Entry& e : entries) add(filed_[std::size_t(e.index)], e);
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
                const std::size_t c = find(pack(cx, cy));
                if (c == NoCell) continue;
                // About half the entries pass: writing every index and
                // keeping only those that do spares a mispredicted branch each.
                const std::vector<Entry>& entries = cells_[c];
                std::size_t n = near.size();
                near.resize(n + entries.size());
                for (const Entry& q : entries) {
                    near[n] = q.index;
                    const bool within = (std::abs(q.x - x) <= reachX) & (std::abs(q.y - y) <= reachY);
                    n += std::size_t(within);
                }
                near.resize(n);
            }
        }
    }

private:
    // A point as filed: where it was placed, kept beside its neighbours in
    // its cell so that gathering reads one run of memory a cell.
    struct Entry {
        double x, y;
        int index;
    };
    // Where a point's entry is: its cell's key, the cell and the slot in it.
    struct Filed {
        std::uint64_t key = Nowhere;
        std::size_t cell = 0;
        std::size_t slot = 0;
    };

    // A power of two, so x / CellSize is exact; a little more than the reach
    // of a box's points, so a point looks in four to nine cells.
    static constexpr double CellSize = 64;
    static constexpr std::int64_t CellLimit = std::int64_t(1) << 30;  // cells beyond share the last
    static constexpr std::uint64_t Nowhere = ~std::uint64_t(0);
    static constexpr std::size_t NoCell = ~std::size_t(0);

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

    void add(Filed& filed, const Entry& e) {
        filed.cell = cell(filed.key);
        std::vector<Entry>& to = cells_[filed.cell];
        if (to.empty()) ++occupied_;
        filed.slot = to.size();
        to.push_back(e);
    }

    // The last entry of the cell takes the removed one's slot.
    void remove(const Filed& filed) {
        std::vector<Entry>& from = cells_[filed.cell];
        from[filed.slot] = from.back();
        filed_[std::size_t(from[filed.slot].index)].slot = filed.slot;
        from.pop_back();
        if (from.empty()) --occupied_;
    }

    // --- An open-addressing hash from a cell's key to its place in cells_ --

    static std::size_t hash(std::uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return std::size_t(key);
    }

    std::size_t find(std::uint64_t key) const {
        if (keys_.empty()) return NoCell;
        const std::size_t mask = keys_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (keys_[i] == key) return slots_[i];
            if (keys_[i] == Nowhere) return NoCell;
        }
    }

    // The key's cell, made empty if the key is new. The vectors of forgotten
    // cells are used again.
    std::size_t cell(std::uint64_t key) {
        if ((live_ + 1) * 2 > keys_.size()) grow();
        const std::size_t mask = keys_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (keys_[i] == key) return slots_[i];
            if (keys_[i] == Nowhere) {
                keys_[i] = key;
                slots_[i] = live_;
                if (live_ == cells_.size()) cells_.emplace_back();
                cells_[live_].clear();
                return live_++;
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
    std::vector<std::size_t> slots_;   // each key's cell in cells_
    std::vector<std::vector<Entry>> cells_;  // the first live_ are in use
    std::size_t live_ = 0;                   // cells in the table
    std::size_t occupied_ = 0;               // of those, the ones holding points
    std::vector<Filed> filed_;               // by list index
    float maxRadius_ = 0;
};

}  // namespace demo
