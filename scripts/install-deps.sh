#!/usr/bin/env bash
# Installs the Debian packages jointsim needs, if any are missing; uses sudo
# when not root.
#   install-deps.sh run    what building and running the programs needs
#   install-deps.sh test   that, and what the tests, the benchmarks, the
#                          fuzzer and the screenshots need
set -euo pipefail

run_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev)
test_packages=(
  libgtest-dev libbenchmark-dev libx11-dev  # test and benchmark programs
  xvfb xdotool libgl1-mesa-dri              # the window tests, OpenGL among them
  clang libclang-rt-14-dev                  # the fuzzer
  imagemagick                               # scripts/screenshots.sh
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
