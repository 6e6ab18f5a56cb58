#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: once
# in Release, once with AddressSanitizer and UndefinedBehaviorSanitizer, and
# a one-minute fuzz run of the PNG decoder. The tests that need a display
# start their own virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

bash scripts/install-deps.sh

echo "=== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "=== Sanitizer build and tests"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJOINTSIM_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "=== Fuzzing the PNG decoder"
JOINTSIM_FUZZ_BUILD=build-fuzz bash scripts/fuzz.sh 60
