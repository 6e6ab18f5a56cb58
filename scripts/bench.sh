#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them (several minutes: the larger
# scenes take a while to build) and prints one markdown table of per-frame
# times, then the ratios against the targets, the renderer the whole frame
# was drawn with, and jointsim's idle CPU under Xvfb.
#
# Build directory: $BENCH_BUILD, build-bench by default. Extra arguments go
# to the benchmark program, e.g. --benchmark_min_time=1.
#
# BASE_BENCH=path/to/bench of an older build adds its simulated and whole
# frames and the ratios to this build's: the two programs take turns,
# program by program, so that both meet the same load on a shared machine.
# Build it with this bench/ folder (copy it into the older commit's
# worktree), so that both time the same frames of the same scenes.
#
# Every measure is the median of five repetitions, each going on with the
# scene where the last left it: on a shared machine one run of a measure can
# be a fifth slower than the next.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BENCH_BUILD:-build-bench}"

bash scripts/install-deps.sh test >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench jointsim >/dev/null

csv="$build/bench.csv"
log="$build/bench-console.txt"
base="${BASE_BENCH:-}"
echo "Running the benchmarks (about five minutes, twice that with BASE_BENCH); their own report goes to $log" >&2
: >"$csv"
: >"$log"
[ -n "$base" ] && : >"$build/bench-base.csv"
repeated=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
for program in jointsim jointsim-a jointsim-b jointsim-c; do
  if [ -n "$base" ]; then
    "$base" --benchmark_filter="^(sim|frame)/$program/" "${repeated[@]}" --benchmark_out="$build/part.csv" \
      --benchmark_out_format=csv "$@" >>"$log" 2>&1
    cat "$build/part.csv" >>"$build/bench-base.csv"
  fi
  "$build/bench/bench" --benchmark_filter="^[a-z]+/$program/" "${repeated[@]}" \
    --benchmark_out="$build/part.csv" --benchmark_out_format=csv "$@" >>"$log" 2>&1
  cat "$build/part.csv" >>"$csv"
done
rm -f "$build/part.csv"

# Rows look like: "sim/jointsim/1000/manual_time_median",3,4.47,4.47,ms,,,"label",,
rows() {
  awk -F'"' '/^"/ {
    split($2, name, "/"); split($3, f, ",")
    if ($2 ~ /_median$/) print name[1], name[2], name[3], f[3], f[5]
  }' "$1"
}
times="$(rows "$csv")"
base_times="$([ -n "$base" ] && rows "$build/bench-base.csv" || true)"

# ms of one measure, or "-" where it was not run; BASE=1 reads the older build's.
ms() {
  local from="$times"
  [ "${BASE:-0}" = 1 ] && from="$base_times"
  awk -v m="$1" -v p="$2" -v b="$3" '
    $1 == m && $2 == p && $3 == b {
      v = $4; if ($5 == "us") v /= 1000; else if ($5 == "ns") v /= 1e6; else if ($5 == "s") v *= 1000
      printf "%.3f", v; found = 1
    }
    END { if (!found) printf "-" }' <<<"$from"
}

echo "| program | boxes | sim | sim all-pairs | whole frame | point step | relaxation | segment pass |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for program in jointsim jointsim-a jointsim-b jointsim-c; do
  for boxes in 0 100 250 500 1000 2000; do
    echo "| $program | $boxes | $(ms sim $program $boxes) | $(ms allpairs $program $boxes)" \
         "| $(ms frame $program $boxes) | $(ms points $program $boxes) | $(ms relax $program $boxes)" \
         "| $(ms segments $program $boxes) |"
  done
done
echo
echo "Times in ms: sim, sim all-pairs and whole frame per frame; point step,"
echo "relaxation and segment pass per call (jointsim and jointsim-c make two of each a frame)."
echo

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.1f", a / b }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-") print "not measured"; else print (a + 0 < b ? "met" : "NOT met") }'; }
atleast() { awk -v r="$1" -v t="$2" 'BEGIN { print (r == "-" ? "not measured" : r + 0 >= t ? "met" : "NOT met") }'; }
grid1000="$(ms sim jointsim 1000)"
pairs1000="$(ms allpairs jointsim 1000)"
speedup="$(ratio "$pairs1000" "$grid1000")"
sim2000="$(ms sim jointsim 2000)"
frame1000="$(ms frame jointsim 1000)"
echo "jointsim at 1000 boxes: all pairs / grid = $pairs1000 / $grid1000 = ${speedup}x" \
     "(target at least 35x: $(atleast "$speedup" 35))"
echo "jointsim simulation at 2000 boxes: $sim2000 ms (target under 5 ms: $(below "$sim2000" 5))"
echo "jointsim whole frame at 1000 boxes: $frame1000 ms (target under 10 ms: $(below "$frame1000" 10))"
if [ -n "$base" ]; then
  echo
  echo "Simulated and whole frames against $base, taking turns program by program:"
  echo
  echo "| program | boxes | sim before | sim now | ratio | whole frame before | whole frame now | ratio |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
  for program in jointsim jointsim-a jointsim-b jointsim-c; do
    for boxes in 0 100 250 500 1000 2000; do
      before="$(BASE=1 ms sim $program $boxes)"
      now="$(ms sim $program $boxes)"
      frameBefore="$(BASE=1 ms frame $program $boxes)"
      frameNow="$(ms frame $program $boxes)"
      echo "| $program | $boxes | $before | $now | $(ratio "$before" "$now")x" \
           "| $frameBefore | $frameNow | $(ratio "$frameBefore" "$frameNow")x |"
    done
  done
  echo
  for program in jointsim jointsim-a jointsim-b jointsim-c; do
    target=2; { [ "$program" = jointsim-a ] || [ "$program" = jointsim-b ]; } && target=1.5
    for boxes in 1000 2000; do
      r="$(ratio "$(BASE=1 ms sim $program $boxes)" "$(ms sim $program $boxes)")"
      echo "$program simulation at $boxes boxes: ${r}x faster (target at least ${target}x: $(atleast "$r" "$target"))"
    done
  done
  r="$(ratio "$(BASE=1 ms frame jointsim-a 500)" "$(ms frame jointsim-a 500)")"
  echo "jointsim-a whole frame at 500 boxes: ${r}x faster (target at least 1.5x: $(atleast "$r" 1.5))," \
       "$(ms frame jointsim-a 500) ms (target under 16.7 ms: $(below "$(ms frame jointsim-a 500)" 16.7))"
fi
renderer="$(awk -F'"' '/^"frame\// && $4 != "" { print $4; exit }' "$csv")"
echo "Whole frame drawn with: ${renderer:-not measured} (SDL_RENDER_DRIVER ${SDL_RENDER_DRIVER:-unset})"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg) after the run"

# Idle CPU: jointsim with no box, waiting on its timer in a real X window.
idle_seconds=10
if ! command -v Xvfb >/dev/null; then
  echo "Idle CPU: not measured, Xvfb is missing"
  exit 0
fi
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(cat "$displayfile")"
rm -f "$displayfile"
DISPLAY="$display" SDL_VIDEODRIVER=x11 "$build/bin/jointsim" >/dev/null 2>&1 &
program=$!
sleep 2  # past start-up: the window, the picture, the first frames

# utime + stime, in clock ticks (fields 14 and 15; the name in field 2 has no spaces).
cputicks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }
if kill -0 "$program" 2>/dev/null; then
  start="$(cputicks)"
  sleep "$idle_seconds"
  used="$(( $(cputicks) - start ))"
  kill "$program"
  wait "$program" 2>/dev/null || true
  awk -v t="$used" -v hz="$(getconf CLK_TCK)" -v s="$idle_seconds" 'BEGIN {
    printf "Idle CPU: jointsim with no box, Xvfb (x11 driver), %d s: %.0f ms of CPU, %.2f%% of one core\n",
           s, 1000 * t / hz, 100 * t / hz / s }'
else
  echo "Idle CPU: not measured, jointsim did not start on Xvfb $display"
fi
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
