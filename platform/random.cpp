#include "random.h"

#include <cmath>
#include <utility>

namespace platform {

void Random::seed(int seed) {
    // Every int gives its own start, and the start is never the fixed one of
    // an unseeded source by accident of a small seed.
    state_ = 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed));
}

// splitmix64: one 64-bit word per draw, well mixed, no warm-up.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::between(double a, double b) {
    if (b < a) std::swap(a, b);
    const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;  // [0, 1)
    const double value = a + (b - a) * unit;
    // The sum can round up onto the upper bound, which must never be drawn.
    return value < b ? value : (a < b ? std::nextafter(b, a) : a);
}

}  // namespace platform
