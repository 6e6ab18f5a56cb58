#!/usr/bin/env bash
# Fuzzes the PNG decoder with libFuzzer: scripts/fuzz.sh [seconds] (default 60).
# Builds with clang in its own directory (JOINTSIM_FUZZ_BUILD, default
# build-fuzz at the top of the checkout), writes the seed corpus, then runs.
# Fails on any crash, sanitizer report, leak, timeout or excess memory; the
# input that did it is left in <build>/artifacts/. Inputs that reach new code
# accumulate in <build>/corpus/ from run to run.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${JOINTSIM_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

seeds="$build/seeds"
corpus="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/make_seeds" "$seeds"

# Chunk names and the signature, which the fuzzer cannot learn from libpng's
# comparisons: libpng is not built with coverage.
cat > "$build/png.dict" <<'DICT'
"\x89PNG\x0d\x0a\x1a\x0a"
"IHDR"
"PLTE"
"tRNS"
"IDAT"
"IEND"
"sPLT"
"zTXt"
"iCCP"
"tEXt"
"iTXt"
"gAMA"
"sRGB"
"\x00\x00\x10\x00"
"\x00\x00\x10\x01"
"\x78\x9c"
"\x78\xda"
DICT

"$build/png_fuzz" \
  -max_total_time="$seconds" \
  -rss_limit_mb=2048 \
  -timeout=10 \
  -print_final_stats=1 \
  -dict="$build/png.dict" \
  -artifact_prefix="$artifacts/" \
  "$corpus" "$seeds"
