#!/usr/bin/env bash
# Builds everything for 64-bit ARM (aarch64) in build-aarch64/, with Debian's
# cross compiler and the arm64 libraries, and runs the tests under
# qemu-aarch64: a check of the build as an ARM user meets it, and of the
# simulation's bits on a processor without the x86-64 vector code. Every
# option the build relies on is given here, as in scripts/test.sh.
# JOBS sets how many compilers and tests run at once (default: every core);
# arguments go to ctest, e.g. `-L simulation` for the simulation's tests alone.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

bash scripts/install-deps.sh cross-aarch64

echo "=== aarch64 cross build"
# ctest, test discovery at build time and the picture the build draws all run
# the arm64 programs through the emulator.
cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64 \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DJOINTSIM_SANITIZE=OFF -DJOINTSIM_PORTABLE=OFF
cmake --build build-aarch64 -j"$jobs"

echo "=== aarch64 tests under qemu-aarch64"
# Left out: the tests that start an arm64 program of their own, the window
# tests of the four programs (acceptance) and test_main_test, which runs
# itself again. The emulator runs only the program it was given: a child
# is started by the kernel, which runs an arm64 program only where
# binfmt_misc hands it to qemu, and that is not set up here.
ctest --test-dir build-aarch64 --output-on-failure --no-tests=error -j"$jobs" \
  -LE '^acceptance$' -E '^test_main_test\.' "$@"
