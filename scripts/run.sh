#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds jointsim in Release and starts it.
# Another program: scripts/run.sh jointsim-a (or -b, -c).
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-jointsim}"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target "$program"
exec "build/bin/$program"
