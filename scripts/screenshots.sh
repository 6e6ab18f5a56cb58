#!/usr/bin/env bash
# Takes the README's screenshots: each program on a private Xvfb, a few
# boxes dropped with real key presses, then the window captured into docs/.
# Needs a build in build/ (scripts/test.sh makes one), or BUILD=build-run
# after scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BUILD:-build}/bin"
mkdir -p docs

shoot() {
  local program="$1" boxes="$2"
  local display=":$((100 + RANDOM % 800))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  DISPLAY="$display" SDL_VIDEODRIVER=x11 "$bin/$program" &
  local pid=$!
  local window
  window="$(DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --name "^$program\$" | head -n 1)"
  DISPLAY="$display" xdotool mousemove --window "$window" 700 80
  for _ in $(seq "$boxes"); do
    DISPLAY="$display" xdotool key space
    sleep 0.4
  done
  sleep 6
  DISPLAY="$display" import -window "$window" "docs/$program.png"
  DISPLAY="$display" xdotool keydown Escape
  wait "$pid" || true
  DISPLAY="$display" xdotool keyup Escape 2>/dev/null || true
  kill "$xvfb"
  echo "docs/$program.png"
}

for program in jointsim jointsim-a jointsim-b jointsim-c; do
  shoot "$program" 8
done
