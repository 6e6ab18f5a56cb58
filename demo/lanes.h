// The widths of vector lanes the relaxation can run in, and which of them
// this machine has. Every width gives the bits of the scalar passes over the
// list. The portable lanes are written in the compiler's generic vectors,
// which it lowers to whatever the processor has (SSE2 on x86-64, NEON on
// 64-bit ARM) or to scalar code: they build and run everywhere. The wider
// x86-64 widths are built only where the compiler targets x86-64, and are
// chosen at start-up where the processor has them. A build with
// JOINTSIM_PORTABLE defined leaves out every x86-64 instruction, as a build
// for another processor does, so that path can be tested here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) && !defined(JOINTSIM_PORTABLE)
#define JOINTSIM_X86_64 1
#else
#define JOINTSIM_X86_64 0
#endif

namespace demo {

// Scalar is the passes over the list in list order, the reference the others
// reproduce.
enum class LaneWidth { Scalar, Portable, Sse2, Avx2, Avx512 };

// The vectors of a width of N doubles. Each width's own instructions derive
// from it.
template <std::size_t N>
struct Lanes {
    static constexpr std::size_t Count = N;
    typedef double D __attribute__((vector_size(N * 8)));
    typedef std::int64_t M __attribute__((vector_size(N * 8)));  // all ones where true
};

// The widths this machine can run, narrowest first.
inline std::vector<LaneWidth> LaneWidthsHere() {
    std::vector<LaneWidth> widths{LaneWidth::Portable};
#if JOINTSIM_X86_64
    widths.push_back(LaneWidth::Sse2);
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) widths.push_back(LaneWidth::Avx2);
    if (__builtin_cpu_supports("avx512f")) widths.push_back(LaneWidth::Avx512);
#endif
    return widths;
}

inline LaneWidth FastestLaneWidth() { return LaneWidthsHere().back(); }

}  // namespace demo
