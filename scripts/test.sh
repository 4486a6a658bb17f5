#!/usr/bin/env bash
# Sets up the machine, checks that every text of the sources has its English translation,
# builds Release with warnings as errors into build/ and runs every
# test (GUI tests on the offscreen platform, TEST_JOBS at a time); builds the tree again with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (all but the layer checks,
# which are links and no tests) and runs every test there too, the GUI's included;
# cross-builds the engine for Windows into build-windows/ and runs its tests under wine;
# runs every fuzz target for a few seconds (build-fuzz/);
# when the Qt for Windows is in the cache (scripts/build-qt-windows.sh), cross-builds both
# programs and the installer and tests them under wine (scripts/test-windows.sh), and says
# that it skipped them when it is not.
# The phases that do not wait for each other run side by side: the tests in front, at the
# normal priority, and the builds that follow behind at a lower one, so that they take the
# processor time that the tests leave idle and never slow the tests down. A phase behind
# writes build/phases/NAME.log, printed when the phase ends.
#   --windows (or PAKRUN_WINDOWS=1): builds the Qt for Windows first when the cache lacks it
#             (a long build, once per machine), so that the Windows program step runs.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_QT_WINDOWS="${PAKRUN_WINDOWS:-0}"
for arg in "$@"; do
  case "$arg" in
    --windows) BUILD_QT_WINDOWS=1 ;;
    *) echo "test.sh: unknown option '$arg' (known: --windows)" >&2; exit 64 ;;
  esac
done
QT_WINDOWS_STAMP="${XDG_CACHE_HOME:-$HOME/.cache}/pakrun/qt-6.4.2-mingw64/pakrun-qt.stamp"

bash scripts/setup.sh

JOBS="${JOBS:-2}"
# The tests mostly wait (for a device, a time-out, a window): the whole release suite takes
# about a tenth of a core, so one more of them than compilers runs at once.
TEST_JOBS="${TEST_JOBS:-$((JOBS + 1))}"
export JOBS QT_QPA_PLATFORM=offscreen
PHASES="$PWD/build/phases"

# Prints a step's heading with the seconds the script has taken so far.
step() {
  echo "== [${SECONDS}s] $*"
}

# Configures build directory $1 with Ninja unless it was configured before.
configure() {
  local dir="$1"
  shift
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" "$@"
}

# Phases behind: name -> process id. Each runs in a process group of its own (job control
# for the moment of its start), so that an early exit of the script stops it with everything
# it started; it stays in the script's session, where the kernel weighs its niceness against
# the tests' (a session of its own would be weighed as a whole against the script's).
declare -A phase_pid=()
stop_phases() {
  local name
  for name in "${!phase_pid[@]}"; do
    kill -TERM -- "-${phase_pid[$name]}" 2>/dev/null || true
  done
}
trap stop_phases EXIT

# Starts phase $1 behind at niceness $2: the command $3... with its output in $PHASES/$1.log.
start_phase() {
  local name="$1" niceness="$2"
  shift 2
  mkdir -p "$PHASES"
  set -m
  nice -n "$niceness" "$@" </dev/null >"$PHASES/$name.log" 2>&1 &
  phase_pid[$name]=$!
  set +m
}

# Waits for phase $1, prints its output, and ends the script when the phase failed.
finish_phase() {
  local name="$1" status=0
  wait "${phase_pid[$name]}" || status=$?
  unset "phase_pid[$name]"
  step "$name (output of the phase behind, $PHASES/$name.log)"
  cat "$PHASES/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "test.sh: $name failed (status $status)" >&2
    exit "$status"
  fi
}

# Behind everything up to the Windows phases, which need them: the cross compiler and wine.
start_phase windows-packages 19 bash scripts/setup.sh windows

step "Every text of the sources has its English translation (lupdate)"
bash scripts/update-translations.sh --check

# ccache, when the machine has it, keeps a second build of the same tree short; it caches
# the files compiled with the precompiled Qt headers only when told that their macros and
# times may be taken as they are (the header is hashed whole, so nothing is taken unseen).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
fi

# Behind the release build and its tests: the sanitized build, whose tests come next.
# Line tables are all the debug information that the sanitizers' reports need.
start_phase sanitized-build 19 bash -c '
  cmake -S . -B build-asan $([ -f build-asan/CMakeCache.txt ] || echo -G Ninja) "$@" &&
  cmake --build build-asan -j "$JOBS"' _ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPAKRUN_BUILD_QT=ON -DPAKRUN_SANITIZE=ON \
  -DPAKRUN_WERROR=ON -DPAKRUN_PCH=ON "${launcher[@]}"

step "Release build with warnings as errors (build/)"
configure build -DCMAKE_BUILD_TYPE=Release -DPAKRUN_WERROR=ON -DPAKRUN_PCH=ON "${launcher[@]}"
cmake --build build -j "$JOBS"
step "Every test of the release build"
ctest --test-dir build --output-on-failure -j "$TEST_JOBS"

finish_phase sanitized-build
finish_phase windows-packages
# Behind the sanitized tests: the Windows engine, which proves that the engine needs no Qt,
# and the fuzz targets. Its tests under wine wait with bounds of a minute, far beyond what
# the lower priority costs them.
start_phase windows-engine-and-fuzz 10 bash -c '
  echo "== Engine tests for Windows under wine (build-windows/)" &&
  bash scripts/test-windows-engine.sh &&
  echo "== Fuzz targets, a few seconds each (build-fuzz/; fuzz/run.sh runs them at length)" &&
  bash fuzz/run.sh "${FUZZ_SECONDS:-5}"'
step "Every test with sanitizers, the GUI's on the offscreen platform (build-asan/)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$TEST_JOBS" -LE x11

finish_phase windows-engine-and-fuzz

step "Both programs and the installer for Windows under wine (build-windows/app, build-windows/package)"
if [ "$BUILD_QT_WINDOWS" = 1 ]; then
  bash scripts/build-qt-windows.sh
fi
if [ -f "$QT_WINDOWS_STAMP" ]; then
  bash scripts/test-windows.sh
else
  echo "SKIPPED: no Qt for Windows in $(dirname "$QT_WINDOWS_STAMP")." \
    "Build it once with scripts/build-qt-windows.sh, or run scripts/test.sh --windows."
fi
step "test.sh done"
