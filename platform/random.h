// The random source: a small generator with a fixed start, so an unseeded
// program draws the same numbers on every run and every machine.
#pragma once

#include <cstdint>

namespace platform {

class Random {
public:
    Random() = default;
    explicit Random(int seed) { this->seed(seed); }

    void seed(int seed);
    // Uniform from the lower of a and b up to, never reaching, the higher.
    double between(double a, double b);

private:
    std::uint64_t next();

    std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace platform
