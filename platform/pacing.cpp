/*
 * Advances the due time by a whole period each frame, adding one extra millisecond whenever the
 * gathered remainders reach refresh; a refresh of 0 or less makes next return 0.
 */
#include "pacing.h"

namespace platform {

PacedSchedule::PacedSchedule(std::uint32_t now, int refresh)
    : due_(now),
      refresh_(refresh > 0 ? refresh : 0),
      period_(refresh > 0 ? 1000 / refresh : 0),
      remainder_(refresh > 0 ? 1000 - (1000 / refresh) * refresh : 0) {}

std::uint32_t PacedSchedule::next(std::uint32_t now) {
    if (refresh_ == 0) return 0;
    due_ += static_cast<std::uint32_t>(period_);
    leftover_ += remainder_;
    // At 60, leftover runs 40, 20, 0 and repeats.
    if (leftover_ >= refresh_) {
        leftover_ -= refresh_;
        due_ += 1;
    }
    // The clock wraps every 49 days: compare through the signed difference.
    const auto wait = static_cast<std::int32_t>(due_ - now);
    if (wait > 0) return static_cast<std::uint32_t>(wait);
    due_ = now;
    return 0;
}

}  // namespace platform
