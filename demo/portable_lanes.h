// The relaxation's lanes on any processor: two doubles, one 128-bit register
// on x86-64 and on 64-bit ARM alike, in the compiler's generic vectors. The
// arithmetic is the vector operators'; the square root is taken lane by lane,
// as no generic vector square root exists; the conversion to float and back
// and the comparisons are the generic ones, which round and compare as the
// scalar operations do.
#pragma once

#include <cmath>

#include "demo/lanes.h"

namespace demo {

struct PortableLanes : Lanes<2> {
    typedef float F __attribute__((vector_size(Count * 4)));
    static void sqrt(D& v) {
        for (std::size_t i = 0; i < Count; ++i) v[i] = std::sqrt(v[i]);
    }
    static void roundToFloat(D& v) { v = __builtin_convertvector(__builtin_convertvector(v, F), D); }
    static void zeroOrNaN(const D& v, M& m) { m = M(v == 0.0) | M(v != v); }
};

}  // namespace demo
