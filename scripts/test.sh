#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: once
# in Release (in build/), once with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-sanitize/), and a one-minute fuzz run
# of the PNG decoder (in build-fuzz/); and the simulation's tests once more
# without any x86-64 vector code (in build-portable/), as other processors
# build them. The tests that need a display start their own virtual X
# server. Every option each build relies on is given here, so an earlier
# configuration of the same folder cannot change it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

bash scripts/install-deps.sh test

echo "=== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DJOINTSIM_SANITIZE=OFF
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

echo "=== Portable build: the simulation's tests on the code other processors run"
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DJOINTSIM_SANITIZE=OFF -DJOINTSIM_PORTABLE=ON
cmake --build build-portable -j"$jobs" --target simulation_tests
ctest --test-dir build-portable --output-on-failure --no-tests=error -j"$jobs" -L simulation

echo "=== Sanitizer build and tests"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DJOINTSIM_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"

echo "=== Fuzzing the PNG decoder"
JOINTSIM_FUZZ_BUILD=build-fuzz bash scripts/fuzz.sh 60
