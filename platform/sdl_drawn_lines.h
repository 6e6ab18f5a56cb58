// The opaque lines drawn since the last drawing of anything else: each
// already shows its colour on every pixel it covers, so drawing one of them
// again, in the same paint, changes nothing. Only the latest few are kept:
// the segment pass draws the same three lines over and over, while the
// sticks move between passes and repeat too seldom (1 to 3 in 100 lines
// with 500 boxes) for a longer memory to pay.
#pragma once

#include <array>
#include <cstddef>

#include "sdl_paint.h"

namespace platform {

struct LineEnds {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    // Ends that are no number equal nothing, so such a line is always drawn.
    bool operator==(const LineEnds&) const = default;
};

class DrawnLines {
public:
    // True when the line may be skipped; otherwise it is drawn now, and
    // remembered when that makes it skippable later. A line in another
    // paint covers the remembered ones with its colour, so they are
    // forgotten.
    bool repeats(const Paint& paint, const LineEnds& line) {
        if (paint != paint_) {
            forget();
            paint_ = paint;
        }
        if (!paint.opaque()) return false;
        for (std::size_t i = 0; i < count_; ++i) {
            if (lines_[i] == line) return true;
        }
        lines_[next_] = line;
        next_ = (next_ + 1) % Capacity;
        if (count_ < Capacity) ++count_;
        return false;
    }

    // After any other drawing, which may have covered a remembered line.
    void forget() {
        count_ = 0;
        next_ = 0;
    }

private:
    static constexpr std::size_t Capacity = 8;

    Paint paint_;
    std::array<LineEnds, Capacity> lines_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;  // where the next line goes, over the oldest
};

}  // namespace platform
