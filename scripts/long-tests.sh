#!/usr/bin/env bash
# The long versions of the soak and contact-walk tests, which CI runs short:
# about 1000 boxes and 20000 frames a program, and the grid's walk checked
# against every pair over scenes five times larger. Needs a build in build/
# (scripts/test.sh makes one); a sanitizer build: BUILD=build-sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
export JOINTSIM_LONG=1
"$build/tests/soak_test"
"$build/tests/contact_walk_test"
