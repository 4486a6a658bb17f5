#!/usr/bin/env bash
# Builds the benchmarks and prints every figure side by side:
#   hex dump speed (bench_hexdump),
#   CP932 to UTF-8 of the logs that pakrun-cli prints (bench_cp932),
#   >RECEIVE[n] over a 16 MiB flood, an exact packet against "??" with a checked CRC16 (bench_match),
#   >REPEAT 100000 of a round trip against the 100,000 pairs written out (time and CPU a pass),
#       and its peak memory against 1,000 passes (bench/e2e/run_repeat.py),
#   (a) receive throughput: >RECEIVE 16000000 from a pty writer, --log file written, vs a C read loop,
#   (b) round trip: 2,000 x >SEND[0] / >RECEIVE[1] of 8 bytes against an echo, vs C and
#       python3-serial, on the idle machine and again with one core kept busy,
#   (c) CPU of pakrun-cli during an idle >WAIT 3000 and a >RECEIVE that waits for silence,
#   (d) peak memory of pakrun-cli for >RECEIVE 64000000 and for 2,000 vs 20,000 round trips,
#   (e) peak memory of pakrun-cli with --report (JUnit XML, JSON) against without, for a 16 MB
#       round trip and for 20,000 round trips,
#   peak memory of pakrun-cli for a 50 MB script of blank lines,
#   (f) round trip over ser2net: pakrun-cli on rfc2217:// vs a plain TCP client on the raw port,
#       and a reply in two pieces 5 ms apart through it (bench/net/run_pieces.py),
#   (h) Pakrun as the device: pakrun-cli and C testers against a pty:// simulator and a C echo,
#   (i) the desktop program's flood receive and round trip with the traffic pane shown and hidden,
#   (j) the same runs of the desktop program side by side with pakrun-cli's,
#   (g) the desktop program at rest with ten documents under Xvfb + openbox: its CPU over 30 s
#       and the property changes of its main window (bench/x11/idle_gui.py).
# Each end-to-end figure is the median of RUNS rounds (default 5; bench/e2e/run_e2e.py).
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
cmake --build "$BUILD_DIR" -j2 --target bench_hexdump bench_cp932 bench_match bench_e2e_all pakrun >/dev/null

BENCH="$BUILD_DIR/bench"

echo "== Hex dump (bench_hexdump)"
"$BENCH/bench_hexdump" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
echo

echo "== CP932 to UTF-8 of printed logs (bench_cp932)"
"$BENCH/bench_cp932" --benchmark_min_time=0.2 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
echo

echo "== >RECEIVE[n] over a 16 MiB flood: exact against \"??\" with a checked CRC16 (bench_match)"
"$BENCH/bench_match" --benchmark_min_time=0.5 2>/dev/null | grep -E '^(BM_|Benchmark|-)' || true
echo

"$PYTHON" "$ROOT/bench/e2e/run_e2e.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
"$PYTHON" "$ROOT/bench/e2e/run_repeat.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"

echo
echo "== Very large scripts: peak memory of pakrun-cli (bench/large_script.py)"
"$PYTHON" "$ROOT/bench/large_script.py" "$BUILD_DIR/src/cli/pakrun-cli" 50
echo
"$PYTHON" "$ROOT/bench/net/run_net.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
"$PYTHON" "$ROOT/bench/net/run_pieces.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
"$PYTHON" "$ROOT/bench/lab/run_sim.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
"$PYTHON" "$ROOT/bench/e2e/run_traffic.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
"$PYTHON" "$ROOT/bench/e2e/run_gui.py" --bench-dir "$BENCH" --cli "$BUILD_DIR/src/cli/pakrun-cli" --runs "$RUNS"
echo
echo "== The desktop program at rest (bench/x11/idle_gui.py)"
"$PYTHON" "$ROOT/bench/x11/idle_gui.py" "$BUILD_DIR/src/app/pakrun" 30
