// The schedule of paced presentation: frames are due 1000 / refresh ms
// apart, the leftover milliseconds of a second spread over the frames
// (16, 17, 17 ms at 60), and a late frame restarts the schedule from the
// present instead of making up the time it lost.
#pragma once

#include <cstdint>

namespace platform {

class PacedSchedule {
public:
    PacedSchedule() = default;
    // now: the clock when the window opened; refresh: frames a second.
    PacedSchedule(std::uint32_t now, int refresh);

    // Moves to the next frame's due time and returns how many ms to sleep
    // until it; 0 when it is not ahead of now.
    std::uint32_t next(std::uint32_t now);

private:
    std::uint32_t due_ = 0;
    int refresh_ = 0;
    int period_ = 0;     // whole ms a frame
    int remainder_ = 0;  // ms of a second left over by the whole periods
    int leftover_ = 0;   // remainders gathered since the last extra ms
};

}  // namespace platform
