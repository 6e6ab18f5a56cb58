// Which points a stepped point could touch, found in a grid of square cells
// instead of by testing every point of the list.
//
// A pair is pushed only when the distance d between the points is below the
// sum r of their radii, and d, taken from the pair's differences rounded to
// float, is never less than the distance itself by more than a relative
// 2^-24. So a point farther than a little more than r can never be pushed,
// and leaving it out changes no result.
//
// The cells are a dense block of columns and rows, column after column: a
// cell is its count and the first of its blocks of entries, which hold the
// points' positions and come from a pool, so that memory grows with the
// points and not with the ground they cover. The block grows to take in the
// points as the pile rises; a point beyond the most it may grow to is filed
// in one far cell, which every gather that reaches past the block reads too.
// So points thrown far outside the window cost little, and are still found.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "demo/lanes.h"

#if JOINTSIM_X86_64
#include <emmintrin.h>
#endif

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
            if (cell != Nowhere) put(cell, filed.slot, e);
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
        // by a relative 2^-24 at most, and the test below rounds in double;
        // the margin covers both many times over.
        const double touch = double(radius) + double(maxRadius_);
        const double reach = touch * 1.001 + (std::abs(double(x)) + std::abs(double(y))) * 1e-6 + 1.0;
        const std::int64_t x0 = cellOf(double(x) - reach), x1 = cellOf(double(x) + reach);
        const std::int64_t y0 = cellOf(double(y) - reach), y1 = cellOf(double(y) + reach);
        // No point is filed twice, so there is room for all that pass.
        if (near.size() < filed_.size()) near.resize(filed_.size());
        int* const out = near.data();
        std::size_t n = 0;
        const Reach around(double(x), double(y), reach * reach, id);
        auto scan = [&](std::int64_t c) {
            const Cell& cell = cells_[std::size_t(c)];
            std::uint32_t in = cell.first;
            for (std::size_t first = 0; first < cell.count; first += Tested) {
                const std::size_t at = first % Slots;
                if (first > 0 && at == 0) in = blocks_[in].next;
                const Block& b = blocks_[in];
                // Few entries pass: most are the stepped point's own body's.
                unsigned pass = within(b, at, around);
                if (cell.count - first < Tested) pass &= (1u << (cell.count - first)) - 1;
                for (; pass != 0; pass &= pass - 1) out[n++] = b.index[at + std::size_t(__builtin_ctz(pass))];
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
    // Entries eight at a time, each field in a row, so that vector
    // instructions test four at once: room in one block for the points of a
    // box of eight. A crowded cell chains further blocks.
    static constexpr std::size_t Slots = 8;
    static constexpr std::size_t Tested = 4;  // entries a test takes
    struct Block {
        Real x[Slots], y[Slots];
        int index[Slots], id[Slots];
        std::uint32_t next;  // the cell's next block, past the first Slots entries
    };
    struct Cell {
        std::uint32_t count = 0;
        std::uint32_t first = 0;  // its first block, while it holds any entry
    };
    // Where a point's entry is: its cell and the slot in it.
    static constexpr std::int64_t Nowhere = -1;
    struct Filed {
        std::int64_t cell = Nowhere;
        std::size_t slot = 0;
    };

    // A little more than the reach of a box's points, so a point looks in
    // four to nine cells; a power of two, so v / CellSize is exact.
    static constexpr double CellSize = 64;
    static constexpr double CellLimit = 0x1p30;  // cells beyond share the last
    // The most cells the block grows to: room for a pile a few hundred
    // thousand pixels high over the window's width.
    static constexpr std::int64_t MostCells = std::int64_t(1) << 18;

    // The column or row of v: about v / CellSize, held within the limit and
    // cut to a whole number by truncating it shifted above zero. The sum may
    // round up, but never past the sum of a greater v, and that is all a
    // grid needs: a point between two others is filed between their cells.
    static std::int64_t cellOf(double v) {
        double c = v / CellSize;
        c = c > -CellLimit ? c : -CellLimit;  // not-a-number too
        c = c < CellLimit ? c : CellLimit;
        return std::int64_t(c + 2 * CellLimit) - std::int64_t(2 * CellLimit);
    }

    std::int64_t farCell() const { return cols_ * rows_; }

    bool inBlock(std::int64_t cx, std::int64_t cy) const {
        return std::uint64_t(cx - col0_) < std::uint64_t(cols_) && std::uint64_t(cy - row0_) < std::uint64_t(rows_);
    }

    // The cell (cx, cy) in the block as it stands: the far cell outside it.
    std::int64_t cellIn(std::int64_t cx, std::int64_t cy) const {
        return inBlock(cx, cy) ? (cx - col0_) * rows_ + (cy - row0_) : farCell();
    }

    // Which of a block's four entries from `at`, as bits, lie within reach of
    // a gather's centre and belong to another body. On x86-64 four at a time
    // in the instructions every x86-64 has; elsewhere one at a time, with the
    // same arithmetic and so the same bits.
#if JOINTSIM_X86_64
    // The centre, squared reach and body in every lane.
    struct Reach {
        __m128d x, y, reach2;
        __m128i id;
        Reach(double x0, double y0, double reach2Of, int idOf)
            : x(_mm_set1_pd(x0)), y(_mm_set1_pd(y0)), reach2(_mm_set1_pd(reach2Of)), id(_mm_set1_epi32(idOf)) {}
    };

    static unsigned within(const Block& b, std::size_t at, const Reach& r) {
        __m128d qx[2], qy[2];
        if constexpr (sizeof(Real) == sizeof(float)) {
            const __m128 xs = _mm_loadu_ps(b.x + at), ys = _mm_loadu_ps(b.y + at);
            qx[0] = _mm_cvtps_pd(xs);
            qx[1] = _mm_cvtps_pd(_mm_movehl_ps(xs, xs));
            qy[0] = _mm_cvtps_pd(ys);
            qy[1] = _mm_cvtps_pd(_mm_movehl_ps(ys, ys));
        } else {
            qx[0] = _mm_loadu_pd(b.x + at);
            qx[1] = _mm_loadu_pd(b.x + at + 2);
            qy[0] = _mm_loadu_pd(b.y + at);
            qy[1] = _mm_loadu_pd(b.y + at + 2);
        }
        unsigned bits = 0;
        for (int half = 0; half < 2; ++half) {
            const __m128d dx = _mm_sub_pd(qx[half], r.x);
            const __m128d dy = _mm_sub_pd(qy[half], r.y);
            const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
            bits |= unsigned(_mm_movemask_pd(_mm_cmple_pd(d2, r.reach2))) << (2 * half);
        }
        const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.id + at));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ids, r.id)));
        return bits & ~unsigned(same);
    }
#else
    struct Reach {
        double x, y, reach2;
        int id;
        Reach(double x0, double y0, double reach2Of, int idOf) : x(x0), y(y0), reach2(reach2Of), id(idOf) {}
    };

    static unsigned within(const Block& b, std::size_t at, const Reach& r) {
        unsigned bits = 0;
        for (std::size_t i = 0; i < Tested; ++i) {
            const double dx = double(b.x[at + i]) - r.x;
            const double dy = double(b.y[at + i]) - r.y;
            // Both tests taken, without a branch between: which entries pass
            // follows no pattern a branch could learn.
            const bool in = (dx * dx + dy * dy <= r.reach2) & (b.id[at + i] != r.id);
            bits |= unsigned(in) << i;
        }
        return bits;
    }
#endif

    // The block holding a cell's slot.
    std::uint32_t blockOf(std::int64_t c, std::size_t slot) const {
        std::uint32_t b = cells_[std::size_t(c)].first;
        for (std::size_t k = slot / Slots; k > 0; --k) b = blocks_[b].next;
        return b;
    }
    Block& block(std::int64_t c, std::size_t slot) { return blocks_[blockOf(c, slot)]; }
    const Block& block(std::int64_t c, std::size_t slot) const { return blocks_[blockOf(c, slot)]; }

    Entry get(std::int64_t c, std::size_t slot) const {
        const Block& b = block(c, slot);
        const std::size_t i = slot % Slots;
        return {b.x[i], b.y[i], b.index[i], b.id[i]};
    }

    void put(std::int64_t c, std::size_t slot, const Entry& e) {
        Block& b = block(c, slot);
        const std::size_t i = slot % Slots;
        b.x[i] = e.x;
        b.y[i] = e.y;
        b.index[i] = e.index;
        b.id[i] = e.id;
    }

    void add(const Entry& e, std::int64_t c) {
        Cell& cell = cells_[std::size_t(c)];
        const std::size_t slot = cell.count;
        if (slot % Slots == 0) {
            std::uint32_t b;
            if (free_.empty()) {
                b = std::uint32_t(blocks_.size());
                blocks_.emplace_back();
            } else {
                b = free_.back();
                free_.pop_back();
            }
            (slot == 0 ? cell.first : block(c, slot - 1).next) = b;
        }
        ++cell.count;
        put(c, slot, e);
        filed_[std::size_t(e.index)] = {c, slot};
    }

    // The last entry of the cell takes the removed one's slot.
    void remove(Filed& filed) {
        Cell& cell = cells_[std::size_t(filed.cell)];
        const std::size_t last = cell.count - 1;
        if (last != filed.slot) {
            const Entry moved = get(filed.cell, last);
            put(filed.cell, filed.slot, moved);
            filed_[std::size_t(moved.index)].slot = filed.slot;
        }
        if (last % Slots == 0) free_.push_back(blockOf(filed.cell, last));
        --cell.count;
        filed.cell = Nowhere;
    }

    // Grows the block, at least doubling it along the way it grows, to take
    // in cell (cx, cy), and files every point again; unless that would pass
    // the most cells the block may have.
    [[gnu::noinline, gnu::cold]] void growTo(std::int64_t cx, std::int64_t cy) {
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
            for (std::size_t slot = 0; slot < cells_[c].count; ++slot) entries.push_back(get(std::int64_t(c), slot));
        }
        col0_ = col0;
        cols_ = cols;
        row0_ = row0;
        rows_ = rows;
        cells_.assign(std::size_t(cols * rows + 1), Cell{});
        blocks_.clear();
        free_.clear();
        for (const Entry& e : entries) add(e, cellIn(cellOf(double(e.x)), cellOf(double(e.y))));
    }

    // The block: columns from col0_, rows from row0_; one far cell after it.
    std::int64_t col0_ = 0, cols_ = 0, row0_ = 0, rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<Block> blocks_;          // the pool
    std::vector<std::uint32_t> free_;    // blocks of the pool no cell holds
    std::vector<Filed> filed_;                 // by list index
    float maxRadius_ = 0;
};

}  // namespace demo
