#!/usr/bin/env bash
# Installs the Debian packages jointsim needs, if any are missing; uses sudo
# when not root.
#   install-deps.sh run    what building and running the programs needs
#   install-deps.sh test   that, and what the tests, the benchmarks, the
#                          fuzzer and the screenshots need
#   install-deps.sh cross-aarch64
#                          what the cross build for 64-bit ARM and its tests
#                          under emulation need (scripts/cross-test.sh)
set -euo pipefail

run_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev zlib1g-dev)
test_packages=(
  libgtest-dev libbenchmark-dev libx11-dev  # test and benchmark programs
  xvfb xdotool libgl1-mesa-dri              # the window tests, OpenGL among them
  clang libclang-rt-14-dev                  # the fuzzer
  imagemagick                               # scripts/screenshots.sh
)
# The arm64 libraries come through Debian's multiarch, beside the host's own.
cross_aarch64_packages=(
  cmake make g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64
  libgtest-dev:arm64 libbenchmark-dev:arm64 libx11-dev:arm64
  xvfb libgl1-mesa-dri:arm64  # the host's X server, arm64 OpenGL drawing in it
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  cross-aarch64)
    packages=("${cross_aarch64_packages[@]}")
    dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
    ;;
  *) echo "usage: $0 run|test|cross-aarch64" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
$sudo apt-get update
# An arm64 library is installed only at the version of its amd64 twin, so
# apt may upgrade amd64 packages on the way; it must never remove one.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends --no-remove "${missing[@]}"
