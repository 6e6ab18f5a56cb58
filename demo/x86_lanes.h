// The x86-64 widths' own instructions for what the relaxation in lanes does
// beyond plain arithmetic: the square root, the round trip through float and
// the comparison that finds the sticks too short to measure. In place, since
// a vector passed by value to a function built for another width would
// change the calling convention; and not by the vector operators, which g++
// lowers for the common instruction set before they reach the width's code.
#pragma once

#include "demo/lanes.h"

#if JOINTSIM_X86_64

#include <immintrin.h>

namespace demo {

struct Sse2Lanes : Lanes<2> {
    static void sqrt(D& v) { v = _mm_sqrt_pd(v); }
    static void roundToFloat(D& v) { v = _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    static void zeroOrNaN(const D& v, M& m) {
        m = M(_mm_or_pd(_mm_cmpeq_pd(v, _mm_setzero_pd()), _mm_cmpunord_pd(v, v)));
    }
};

struct Avx2Lanes : Lanes<4> {
    [[gnu::target("avx2")]] static void sqrt(D& v) { v = _mm256_sqrt_pd(v); }
    [[gnu::target("avx2")]] static void roundToFloat(D& v) { v = _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    [[gnu::target("avx2")]] static void zeroOrNaN(const D& v, M& m) {
        m = M(_mm256_or_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_EQ_OQ),
                           _mm256_cmp_pd(v, v, _CMP_UNORD_Q)));
    }
};

struct Avx512Lanes : Lanes<8> {
    [[gnu::target("avx512f")]] static void sqrt(D& v) { v = _mm512_mask_sqrt_pd(v, 0xFF, v); }
    // The masked forms name every lane's source: the plain ones trip g++'s
    // uninitialised-value warning inside its own header.
    [[gnu::target("avx512f")]] static void roundToFloat(D& v) {
        v = _mm512_mask_cvtps_pd(v, 0xFF, _mm512_mask_cvtpd_ps(_mm256_setzero_ps(), 0xFF, v));
    }
    [[gnu::target("avx512f")]] static void zeroOrNaN(const D& v, M& m) {
        const __mmask8 k = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_EQ_OQ) |
                           _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q);
        m = M(_mm512_maskz_mov_epi64(k, _mm512_set1_epi64(-1)));
    }
};

}  // namespace demo

#endif
