// The millisecond clock: the system's monotonic clock, milliseconds since
// the machine started, cut to 32 bits. It has a real origin, so a program
// seeded from it draws other numbers on every run; it wraps every 49.7 days,
// so its readings are only ever compared through their differences, taken in
// 32-bit wrap-around arithmetic.
#pragma once

#include <cstdint>

namespace platform {

std::uint32_t monotonicMillis();

}  // namespace platform
