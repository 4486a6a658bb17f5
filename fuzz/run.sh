#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (into build-fuzz/) and runs each for SECONDS
# (default 600), one after another, at low priority. Corpora grow in build-fuzz/corpus/;
# a failing input is kept as build-fuzz/crash-* and ends the script with status 1.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]   (targets: fuzz_script fuzz_log fuzz_cp932 fuzz_run fuzz_logreader fuzz_telnet)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-600}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_script fuzz_log fuzz_cp932 fuzz_run fuzz_logreader fuzz_telnet)

GENERATOR=()
[ -f "$BUILD_DIR/CMakeCache.txt" ] || GENERATOR=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAKRUN_FUZZ=ON -DPAKRUN_BUILD_TESTS=OFF >/dev/null
if ! cmake --build "$BUILD_DIR" -j "${JOBS:-2}" --target "${TARGETS[@]}" >"$BUILD_DIR/build.log" 2>&1; then
  tail -n 60 "$BUILD_DIR/build.log"
  echo "building the fuzz targets failed (whole output: $BUILD_DIR/build.log)" >&2
  exit 1
fi

for target in "${TARGETS[@]}"; do
  corpus="$BUILD_DIR/corpus/$target"
  mkdir -p "$corpus"
  extra=()
  if [ "$target" = fuzz_script ]; then
    extra=(-dict="$ROOT/fuzz/script.dict" "$ROOT/fuzz/corpus")
  fi
  echo "== $target for ${SECONDS_EACH} s"
  log="$BUILD_DIR/$target.log"
  if ! nice -n 19 "$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
      -artifact_prefix="$BUILD_DIR/crash-$target-" "$corpus" "${extra[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "$target found a failing input: $BUILD_DIR/crash-$target-*" >&2
    exit 1
  fi
  grep -E 'DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" | tr -s ' \n' ' '
  echo
done
