#!/usr/bin/env bash
# Proves the engine on Windows: cross-builds GoogleTest and the engine with its tests (no Qt)
# for 64-bit Windows with mingw-w64, warnings as errors, into build-windows/, and runs every
# engine test under wine, in a wine prefix of its own inside build-windows/, without a display.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-2}"
OUT="$PWD/build-windows"
TOOLCHAIN="$PWD/cmake/mingw-w64-x86_64.cmake"
GTEST_PREFIX="$OUT/googletest"

# wine: a private prefix, no debug chatter, and no Mono or Gecko install prompt.
WINE_ENV=(WINEPREFIX="$OUT/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
export "${WINE_ENV[@]}"
unset DISPLAY WAYLAND_DISPLAY
# The same environment for every test that ctest starts, also when ctest is run by hand.
EMULATOR="env;-u;DISPLAY;-u;WAYLAND_DISPLAY;$(IFS=';'; echo "${WINE_ENV[*]}");wine"

# Prints a step's heading with the seconds the check has taken so far.
step() {
  echo "== [${SECONDS}s] $*"
}

# Configures build directory $1 from source directory $2 with Ninja unless it was
# configured before; the other arguments go to cmake.
configure() {
  local dir="$1" src="$2"
  shift 2
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$src" -B "$dir" "${generator[@]}" "$@"
}

step "Packages: mingw-w64, wine64, GoogleTest sources"
bash scripts/setup.sh windows

step "GoogleTest for Windows ($GTEST_PREFIX)"
if [ ! -f "$GTEST_PREFIX/lib/cmake/GTest/GTestConfig.cmake" ]; then
  configure "$OUT/googletest-build" /usr/src/googletest --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$GTEST_PREFIX" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake --build "$OUT/googletest-build" -j "$JOBS"
  cmake --install "$OUT/googletest-build" >/dev/null
fi

step "wine prefix ($WINEPREFIX)"
mkdir -p "$WINEPREFIX"
# One server for the whole check, so each test does not start its own; stopped on every exit.
wineserver -p 2>/dev/null || true  # already running: that one serves
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init </dev/null

# Boost's headers are the same for every platform: the engine sees Debian's through a folder
# of their own, never through the host's /usr/include, whose C library would shadow mingw's.
mkdir -p "$OUT/include"
ln -sfn /usr/include/boost "$OUT/include/boost"

step "Engine for Windows with warnings as errors ($OUT/engine)"
configure "$OUT/engine" . \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DPAKRUN_BUILD_QT=OFF -DPAKRUN_WERROR=ON \
  -DGTest_DIR="$GTEST_PREFIX/lib/cmake/GTest" \
  -DBoost_INCLUDE_DIR="$OUT/include" -DBoost_NO_BOOST_CMAKE=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$EMULATOR"
cmake --build "$OUT/engine" -j "$JOBS"
step "Engine tests under wine"
ctest --test-dir "$OUT/engine" --output-on-failure -j "$JOBS" </dev/null
step "Windows engine check done"
