#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test,
# those that need a display included, under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# One X server for the tests that open real windows; the headless ones use
# SDL's dummy driver and ignore it.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  ctest --test-dir build --output-on-failure -j"$(nproc)"
