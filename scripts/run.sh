#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds jointsim in Release and starts it.
# Another program: scripts/run.sh jointsim-a (or -b, -c).
#
# The programs alone are built, into build-run/, which no other script
# uses: the test build in build/ keeps its tests whatever order the two
# scripts run in.
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-jointsim}"
case "$program" in
  jointsim|jointsim-a|jointsim-b|jointsim-c) ;;
  *) echo "usage: $0 [jointsim|jointsim-a|jointsim-b|jointsim-c]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DJOINTSIM_SANITIZE=OFF
cmake --build build-run -j"$(nproc)" --target "$program"
exec "build-run/bin/$program"
