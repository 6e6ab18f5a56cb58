// Which points a stepped point could touch, found in a grid of square cells
// instead of by testing every point of the list.
//
// A pair is pushed only when the distance d between the points is below the
// sum r of their radii, and d is never less than the float-rounded |dx| or
// |dy| of the pair. So a point farther than r along either axis can never be
// pushed, and leaving it out changes no result.
//
// The cells are a dense block of columns and rows, column after column, each
// cell holding its first few points' positions in place: a gather reads a
// short run of memory a column. The block grows to take in the points as the
// pile rises; a point beyond the most it may grow to is filed in one far
// cell, which every gather that reaches past the block reads too. So points
// thrown far outside the window cost little, and are still found.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace demo {

template <class Real>
class ContactGrid {
public:
    // Files the point with this list index, of body `id`, at (x, y): in
    // another cell if it has moved to one. A point that is not finite is
    // filed nowhere: it can never be pushed, nor push another.
    void place(int index, Real x, Real y, float radius, int id) {
        if (radius > maxRadius_) maxRadius_ = radius;
        if (index >= int(filed_.size())) filed_.resize(std::size_t(index) + 1);
        std::int64_t cell = Nowhere;
        if (std::isfinite(x) && std::isfinite(y)) {
            const std::int64_t cx = cellOf(double(x)), cy = cellOf(double(y));
            if (!inBlock(cx, cy)) growTo(cx, cy);
            cell = cellIn(cx, cy);
        }
        Filed& filed = filed_[std::size_t(index)];
        const Entry e{x, y, index, id};
        if (cell == filed.cell) {
            if (cell != Nowhere) entry(cell, filed.slot) = e;
            return;
        }
        if (filed.cell != Nowhere) remove(filed);
        if (cell != Nowhere) add(e, cell);
    }

    // Writes into the front of `near` the list index of every point of
    // another body than `id` filed within reach of a circle of the given
    // radius about (x, y): a superset, in no particular order, of the points
    // of other bodies such a circle could touch; and returns how many it
    // wrote. `near` only ever grows. Points must be placed again whenever
    // they move, except the points of body `id` while it gathers.
    std::size_t gather(Real x, Real y, float radius, int id, std::vector<int>& near) const {
        if (!std::isfinite(x) || !std::isfinite(y)) return 0;
        // Rounding the pair's differences to float can bring a point nearer
        // by a relative 2^-23 at most; the margin covers that many times over.
        const double touch = double(radius) + double(maxRadius_);
        const double reachX = touch * 1.001 + std::abs(double(x)) * 1e-6 + 1.0;
        const double reachY = touch * 1.001 + std::abs(double(y)) * 1e-6 + 1.0;
        const std::int64_t x0 = cellOf(double(x) - reachX), x1 = cellOf(double(x) + reachX);
        const std::int64_t y0 = cellOf(double(y) - reachY), y1 = cellOf(double(y) + reachY);
        // No point is filed twice, so there is room for all that pass.
        if (near.size() < filed_.size()) near.resize(filed_.size());
        int* const out = near.data();
        std::size_t n = 0;
        auto scan = [&](std::int64_t c) {
            const std::size_t count = counts_[std::size_t(c)];
            if (count == 0) return;
            // Few entries pass: most are the stepped point's own body's.
            auto keep = [&](const Entry& q) {
                if ((std::abs(double(q.x) - double(x)) <= reachX) &
                    (std::abs(double(q.y) - double(y)) <= reachY) & (q.id != id)) {
                    out[n++] = q.index;
                }
            };
            const Entry* slots = cells_[std::size_t(c)].slots;
            for (std::size_t i = 0; i < std::min(count, Slots); ++i) keep(slots[i]);
            if (count > Slots) {
                for (const Entry& q : spilled_[std::size_t(c)]) keep(q);
            }
        };
        const std::int64_t cx0 = std::max(x0, col0_), cx1 = std::min(x1, col0_ + cols_ - 1);
        const std::int64_t cy0 = std::max(y0, row0_), cy1 = std::min(y1, row0_ + rows_ - 1);
        for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
            const std::int64_t column = (cx - col0_) * rows_ - row0_;
            for (std::int64_t cy = cy0; cy <= cy1; ++cy) scan(column + cy);
        }
        const bool withinBlock = x0 >= col0_ && x1 < col0_ + cols_ && y0 >= row0_ && y1 < row0_ + rows_;
        if (!withinBlock) scan(farCell());
        return n;
    }

private:
    // A point as filed: where it was placed, which point and which body.
    struct Entry {
        Real x, y;
        int index, id;
    };
    // Held in the cell itself, a cache line's worth for float points; the
    // rest of a crowded cell's entries wait in its spill.
    static constexpr std::size_t Slots = 4;
    struct Cell {
        Entry slots[Slots];
    };
    // Where a point's entry is: its cell and the slot in it.
    static constexpr std::int64_t Nowhere = -1;
    struct Filed {
        std::int64_t cell = Nowhere;
        std::size_t slot = 0;
    };

    // A power of two, so x / CellSize is exact; a little more than the reach
    // of a box's points, so a point looks in four to nine cells.
    static constexpr double CellSize = 64;
    static constexpr std::int64_t CellLimit = std::int64_t(1) << 30;  // cells beyond share the last
    // The most cells the block grows to: room for a pile a few hundred
    // thousand pixels high over the window's width.
    static constexpr std::int64_t MostCells = std::int64_t(1) << 18;

    // floor(v / CellSize), held within the limit.
    static std::int64_t cellOf(double v) {
        const double c = v / CellSize;
        if (!(c > -double(CellLimit))) return -CellLimit;
        if (!(c < double(CellLimit))) return CellLimit;
        const auto truncated = std::int64_t(c);
        return double(truncated) > c ? truncated - 1 : truncated;
    }

    std::int64_t farCell() const { return cols_ * rows_; }

    bool inBlock(std::int64_t cx, std::int64_t cy) const {
        return cx >= col0_ && cx < col0_ + cols_ && cy >= row0_ && cy < row0_ + rows_;
    }

    // The cell (cx, cy) in the block as it stands: the far cell outside it.
    std::int64_t cellIn(std::int64_t cx, std::int64_t cy) const {
        return inBlock(cx, cy) ? (cx - col0_) * rows_ + (cy - row0_) : farCell();
    }

    Entry& entry(std::int64_t c, std::size_t slot) {
        return slot < Slots ? cells_[std::size_t(c)].slots[slot]
                            : spilled_[std::size_t(c)][slot - Slots];
    }

    void add(const Entry& e, std::int64_t c) {
        const std::size_t slot = counts_[std::size_t(c)]++;
        if (slot < Slots) {
            cells_[std::size_t(c)].slots[slot] = e;
        } else {
            spilled_[std::size_t(c)].push_back(e);
        }
        filed_[std::size_t(e.index)] = {c, slot};
    }

    // The last entry of the cell takes the removed one's slot.
    void remove(Filed& filed) {
        const std::size_t last = --counts_[std::size_t(filed.cell)];
        const Entry moved = entry(filed.cell, last);
        if (last >= Slots) spilled_[std::size_t(filed.cell)].pop_back();
        if (last != filed.slot) {
            entry(filed.cell, filed.slot) = moved;
            filed_[std::size_t(moved.index)].slot = filed.slot;
        }
        filed.cell = Nowhere;
    }

    // Grows the block, at least doubling it along the way it grows, to take
    // in cell (cx, cy), and files every point again; unless that would pass
    // the most cells the block may have.
    void growTo(std::int64_t cx, std::int64_t cy) {
        std::int64_t col0 = col0_, cols = cols_, row0 = row0_, rows = rows_;
        auto widen = [](std::int64_t& start, std::int64_t& size, std::int64_t at) {
            if (size == 0) {
                start = at;
                size = 1;
            }
            if (at < start) {
                const std::int64_t end = start + size;
                start = std::min(at, start - size);
                size = end - start;
            } else if (at >= start + size) {
                size = std::max(at + 1 - start, 2 * size);
            }
        };
        widen(col0, cols, cx);
        widen(row0, rows, cy);
        if (cols > MostCells / rows) return;

        std::vector<Entry> entries;
        for (std::size_t c = 0; c < cells_.size(); ++c) {
            const Entry* slots = cells_[c].slots;
            entries.insert(entries.end(), slots, slots + std::min<std::size_t>(counts_[c], Slots));
            entries.insert(entries.end(), spilled_[c].begin(), spilled_[c].end());
        }
        col0_ = col0;
        cols_ = cols;
        row0_ = row0;
        rows_ = rows;
        cells_.assign(std::size_t(cols * rows + 1), Cell{});
        counts_.assign(cells_.size(), 0);
        spilled_.assign(cells_.size(), {});
        for (const Entry& e : entries) add(e, cellIn(cellOf(double(e.x)), cellOf(double(e.y))));
    }

    // The block: columns from col0_, rows from row0_; one far cell after it.
    std::int64_t col0_ = 0, cols_ = 0, row0_ = 0, rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<std::uint32_t> counts_;        // by cell: its points
    std::vector<std::vector<Entry>> spilled_;  // by cell: the entries past its slots
    std::vector<Filed> filed_;                 // by list index
    float maxRadius_ = 0;
};

}  // namespace demo
