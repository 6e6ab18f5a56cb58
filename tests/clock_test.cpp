/*
 * Checks that platform::monotonicMillis reads the system's monotonic clock: its value, taken
 * between two direct readings, must fall between them once all three are cut to 32 bits, so a wrap
 * between readings still passes.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace platform {
namespace {

// Whole milliseconds of the given clock with the nanoseconds truncated, so 2 s and 999999999 ns
// reads as 2999.
std::uint64_t SystemMillis(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
}

TEST(ClockTest, ReadsTheSystemsMonotonicClockInMillisecondsCutTo32Bits) {
    const std::uint64_t before = SystemMillis(CLOCK_MONOTONIC);
    const std::uint32_t clock = monotonicMillis();
    const std::uint64_t after = SystemMillis(CLOCK_MONOTONIC);
    // Compared through 32-bit differences, as every user of the clock does.
    EXPECT_LE(std::uint32_t(clock - std::uint32_t(before)), std::uint32_t(after - before))
        << "clock " << clock << ", system's monotonic clock from " << before << " to " << after << " ms";
}

}  // namespace
}  // namespace platform
