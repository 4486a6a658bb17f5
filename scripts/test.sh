#!/usr/bin/env bash
# Sets up the machine, checks that every text of the sources has its English translation,
# builds Release with warnings as errors into build/ and runs every
# test (GUI tests on the offscreen platform, JOBS at a time); then builds the whole tree again
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (all but the layer
# checks, which are links and no tests) and runs every test there too, the GUI's included;
# cross-builds the engine for Windows into build-windows/ and runs its tests under wine;
# when the Qt for Windows is in the cache (scripts/build-qt-windows.sh), cross-builds both
# programs and the installer and tests them under wine (scripts/test-windows.sh), and says
# that it skipped them when it is not;
# last, runs every fuzz target for a few seconds (build-fuzz/).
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

bash scripts/setup.sh windows

JOBS="${JOBS:-2}"
export QT_QPA_PLATFORM=offscreen

# Configures build directory $1 with Ninja unless it was configured before.
configure() {
  local dir="$1"
  shift
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" "$@"
}

echo "== Every text of the sources has its English translation (lupdate)"
bash scripts/update-translations.sh --check

# ccache, when the machine has it, keeps a second build of the same tree short.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

echo "== Release build with warnings as errors (build/)"
configure build -DCMAKE_BUILD_TYPE=Release -DPAKRUN_WERROR=ON "${launcher[@]}"
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== Every test with sanitizers, the GUI's on the offscreen platform (build-asan/)"
# The Windows engine build below proves that the engine needs no Qt; this build has it all.
# Line tables are all the debug information that the sanitizers' reports need.
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DPAKRUN_BUILD_QT=ON -DPAKRUN_SANITIZE=ON \
  -DPAKRUN_WERROR=ON "${launcher[@]}"
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -LE x11

echo "== Engine tests for Windows under wine (build-windows/)"
bash scripts/test-windows-engine.sh

echo "== Both programs and the installer for Windows under wine (build-windows/app, build-windows/package)"
if [ "$BUILD_QT_WINDOWS" = 1 ]; then
  bash scripts/build-qt-windows.sh
fi
if [ -f "$QT_WINDOWS_STAMP" ]; then
  bash scripts/test-windows.sh
else
  echo "SKIPPED: no Qt for Windows in $(dirname "$QT_WINDOWS_STAMP")." \
    "Build it once with scripts/build-qt-windows.sh, or run scripts/test.sh --windows."
fi

echo "== Fuzz targets, a few seconds each (build-fuzz/; fuzz/run.sh runs them at length)"
bash fuzz/run.sh "${FUZZ_SECONDS:-5}"
