#!/usr/bin/env bash
# Builds the benchmarks and prints every figure side by side:
#   hex dump speed (bench_hexdump),
#   (a) receive throughput: >RECEIVE 4000000 from a pty writer, log written, vs a C read loop,
#   (b) round trip: 2,000 x >SEND[0] / >RECEIVE[1] of 8 bytes against an echo, vs C and
#       python3-serial,
#   (c) CPU of pakrun-cli during an idle >WAIT 3000 and a >RECEIVE that waits for silence.
# Each end-to-end figure is the median of RUNS runs (default 5).
# Usage: bench/run_all.sh   (BUILD_DIR=... RUNS=... to change the defaults)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-bench}"
RUNS="${RUNS:-5}"
PYTHON=/usr/bin/python3  # the system python, which has the serial module

bash "$ROOT/scripts/setup.sh"
GENERATOR=()
[ -f "$BUILD_DIR/CMakeCache.txt" ] || GENERATOR=(-G Ninja)
cmake -S "$ROOT" -B "$BUILD_DIR" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DPAKRUN_BUILD_BENCH=ON -DPAKRUN_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j2 --target bench_hexdump bench_e2e_all >/dev/null

BENCH="$BUILD_DIR/bench"
CLI="$BUILD_DIR/src/cli/pakrun-cli"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Scripts of the runs.
printf '#Pakrun\r\n$[0] 54H\r\n$[1] 41H\r\n>START\r\n>SEND[0]\r\n>RECEIVE 4000000\r\n>SEND[1]\r\n>END\r\n' >"$WORK/flood.txt"
{
  printf '#Pakrun\r\n$[0] 02H,10H,20H,30H,40H,50H,60H,03H\r\n$[1] 02H,10H,20H,30H,40H,50H,60H,03H\r\n>START\r\n'
  for _ in $(seq 2000); do printf '>SEND[0]\r\n>RECEIVE[1]\r\n'; done
  printf '>END\r\n'
} >"$WORK/roundtrip.txt"
printf '#Pakrun\r\n>START\r\n>END\r\n' >"$WORK/idle_base.txt"
printf '#Pakrun\r\n>START\r\n>WAIT 3000\r\n>END\r\n' >"$WORK/idle_wait.txt"
printf '#Pakrun\r\n>START\r\n>RECEIVE 1\r\n>END\r\n' >"$WORK/idle_recv.txt"

# Runs one measurement RUNS times; prints the median of the field named $1.
median_of() {
  local field="$1"
  shift
  local values=()
  for _ in $(seq "$RUNS"); do
    local line
    line="$("$@" 2>/dev/null)" || true
    local value
    value="$(sed -n "s/.* $field=\([0-9.-]*\).*/\1/p" <<<"$line")"
    [ -n "$value" ] && values+=("$value")
  done
  [ ${#values[@]} -gt 0 ] || { echo "nan"; return; }
  printf '%s\n' "${values[@]}" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}

echo "== Hex dump (bench_hexdump)"
"$BENCH/bench_hexdump" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
echo

echo "== (a) Receive throughput: 4,000,000 bytes from a pty writer (median of $RUNS)"
c_flood="$(median_of seconds "$BENCH/bench_e2e" flood 4000000 -- "$BENCH/bench_c_reader" '{dev}' 4000000)"
p_flood="$(median_of seconds "$BENCH/bench_e2e" flood 4000000 -- "$CLI" --device '{dev}' --log "$WORK/flood.log" "$WORK/flood.txt")"
p_flood_wall="$(median_of wall "$BENCH/bench_e2e" flood 4000000 -- "$CLI" --device '{dev}' --log "$WORK/flood.log" "$WORK/flood.txt")"
p_flood_huge="$(GLIBC_TUNABLES=glibc.malloc.hugetlb=1 median_of seconds "$BENCH/bench_e2e" flood 4000000 -- "$CLI" --device '{dev}' --log "$WORK/flood.log" "$WORK/flood.txt")"
awk -v c="$c_flood" -v p="$p_flood" -v w="$p_flood_wall" -v h="$p_flood_huge" 'BEGIN {
  printf "  %-46s %9.3f s  %8.1f MB/s\n", "C read loop", c, 4/c
  printf "  %-46s %9.3f s  %8.1f MB/s  %5.1f%% of C (target >= 30%%)\n", "pakrun-cli (receive + 20 MB log, stdout)", p, 4/p, 100*c/p
  printf "  %-46s %9.3f s  %8.1f MB/s  %5.1f%% of C\n", "  same, malloc on huge pages (glibc tunable)", h, 4/h, 100*c/h
  printf "  %-46s %9.3f s  (start-up, run, log file saved)\n", "  pakrun-cli whole process", w
}'
echo

echo "== (b) Round trip: 2,000 x 8-byte packet to an echo and back (median of $RUNS)"
c_rt="$(median_of seconds "$BENCH/bench_e2e" echo 16000 -- "$BENCH/bench_c_roundtrip" '{dev}' 2000)"
p_rt="$(median_of seconds "$BENCH/bench_e2e" echo 16000 -- "$CLI" --device '{dev}' "$WORK/roundtrip.txt")"
y_rt="$(median_of seconds "$BENCH/bench_e2e" echo 16000 -- "$PYTHON" "$ROOT/bench/e2e/roundtrip.py" '{dev}' 2000)"
awk -v c="$c_rt" -v p="$p_rt" -v y="$y_rt" 'BEGIN {
  printf "  %-46s %9.3f s  %8.1f us/round trip\n", "C write/poll/read", c, c/2000*1e6
  printf "  %-46s %9.3f s  %8.1f us/round trip\n", "python3-serial", y, y/2000*1e6
  printf "  %-46s %9.3f s  %8.1f us/round trip  %.2fx C (target <= 2x), %.2fx python (target < 1x)\n", "pakrun-cli", p, p/2000*1e6, p/c, p/y
}'
echo

echo "== (c) CPU of pakrun-cli while waiting 3 s (median of $RUNS, start-up subtracted)"
base_cpu="$(median_of cpu "$BENCH/bench_e2e" silent -- "$CLI" --device '{dev}' "$WORK/idle_base.txt")"
wait_cpu="$(median_of cpu "$BENCH/bench_e2e" silent -- "$CLI" --device '{dev}' "$WORK/idle_wait.txt")"
recv_cpu="$(median_of cpu "$BENCH/bench_e2e" silent -- "$CLI" --device '{dev}' --timeout 3 "$WORK/idle_recv.txt")"
awk -v b="$base_cpu" -v w="$wait_cpu" -v r="$recv_cpu" 'BEGIN {
  printf "  %-46s %9.3f s CPU\n", "start-up and end (>START, >END)", b
  printf "  %-46s %9.3f s CPU  %5.2f%% of a core (target < 2%%)\n", ">WAIT 3000", w - b, 100*(w-b)/3
  printf "  %-46s %9.3f s CPU  %5.2f%% of a core (target < 2%%)\n", ">RECEIVE 1 on a silent line, --timeout 3", r - b, 100*(r-b)/3
}'
