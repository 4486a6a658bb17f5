#!/usr/bin/env bash
# Proves the whole program on Windows: cross-builds pakrun.exe, pakrun-cli.exe and every test
# that builds for Windows against the Qt for Windows of the cache (scripts/build-qt-windows.sh),
# warnings as errors, into build-windows/app, and runs them under wine64 in the wine prefix of
# build-windows/ (the engine check's), without a display:
#   - ctest: the serial tests (settings, loop://, the capture, and the COM port through the
#     Win32 calls against an echo device on a pseudo-terminal that wine's dosdevices/com5
#     points at), the text, language and CLI library tests, and the GUI tests on the
#     minimal platform with the system's fonts (the Qt for Windows has no offscreen one);
#   - pakrun-cli.exe: --version, --list-ports, a script on loop://, on COM5, on socket:// and
#     rfc2217:// to ser2net on the host, with the JUnit and JSON reports checked;
#   - pakrun.exe --self-check on the minimal platform.
# Then builds the installer and tests it (scripts/package-windows.sh --test).
# Fails, saying how to build it, when the cache has no Qt for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-2}"
OUT="$PWD/build-windows"
APP="$OUT/app"
QT_PREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/pakrun/qt-6.4.2-mingw64"
TOOLCHAIN="$PWD/cmake/mingw-w64-x86_64.cmake"
GTEST_PREFIX="$OUT/googletest"

step() {
  echo "== [${SECONDS}s] $*"
}

if [ ! -f "$QT_PREFIX/pakrun-qt.stamp" ]; then
  echo "test-windows: no Qt for Windows in $QT_PREFIX; build it once with" \
    "scripts/build-qt-windows.sh (or run scripts/test.sh --windows)" >&2
  exit 1
fi

# shellcheck source=scripts/windows-env.sh
source scripts/windows-env.sh "$QT_PREFIX"

step "Packages: mingw-w64, wine64, GoogleTest sources, ser2net"
bash scripts/setup.sh windows

step "GoogleTest for Windows ($GTEST_PREFIX)"
if [ ! -f "$GTEST_PREFIX/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$OUT/googletest-build" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$GTEST_PREFIX" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  cmake --build "$OUT/googletest-build" -j "$JOBS"
  cmake --install "$OUT/googletest-build" >/dev/null
fi

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# A device on a pseudo-terminal that wine opens as COM5; it echoes every byte.
start_echo_device() {
  local link="$1" fifo="$OUT/device-ready-$$-${#pids[@]}"
  rm -f "$fifo"
  mkfifo "$fifo"
  python3 tests/serial/com_device.py "$link" >"$fifo" &
  pids+=($!)
  read -r -t 20 _ <"$fifo"
  rm -f "$fifo"
}

step "wine prefix ($WINEPREFIX)"
wineserver -k 2>/dev/null || true  # one left by a run that was stopped
wine wineboot --init </dev/null
# A server that lasts until the end (cleanup), started once wineboot's has ended: the serial
# device map below is a volatile key, which a server keeps only while it runs.
wineserver -w
wineserver -p 2>/dev/null || true
# Windows names every COM port in the serial device map, where the port list looks; wine's
# mount manager names only the ports it made itself, so COM5 is entered as a driver would.
wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Serial4' /d COM5 /f >/dev/null 2>&1 </dev/null

# After wineboot: wine makes a new prefix whole (its C: and Z: drives) only when it makes
# the prefix's folder itself.
step "Echo device on COM5 (dosdevices/com5 -> a pseudo-terminal)"
start_echo_device "$WINEPREFIX/dosdevices/com5"
export PAKRUN_TEST_COM=COM5

# Boost's headers through a folder of their own, as in the engine check.
mkdir -p "$OUT/include"
ln -sfn /usr/include/boost "$OUT/include/boost"

step "pakrun.exe, pakrun-cli.exe and their tests with warnings as errors ($APP)"
generator=()
[ -f "$APP/CMakeCache.txt" ] || generator=(-G Ninja)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$APP" "${generator[@]}" --log-level=WARNING \
  -DCMAKE_TOOLCHAIN_FILE="$QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" -DPAKRUN_MINGW_SHARED_RUNTIME=ON \
  -DCMAKE_BUILD_TYPE=Release -DPAKRUN_WERROR=ON "${launcher[@]}" \
  -DGTest_DIR="$GTEST_PREFIX/lib/cmake/GTest" \
  -DBoost_INCLUDE_DIR="$OUT/include" -DBoost_NO_BOOST_CMAKE=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PAKRUN_WINE_EMULATOR"
cmake --build "$APP" -j "$JOBS"


# Each check that fails is named at the end; the others still run.
failed=()

step "Tests under wine (ctest)"
ctest --test-dir "$APP" --output-on-failure -j "$JOBS" </dev/null || failed+=("ctest (the tests named above)")
# The GUI tests keep their settings where the program does, in the registry of the prefix:
# the programs below start with none, as for a new user.
wine reg delete 'HKCU\Software\Pakrun' /f >/dev/null 2>&1 </dev/null || true

CLI="$APP/src/cli/pakrun-cli.exe"
WORK="$OUT/cli-check"
rm -rf "$WORK"
mkdir -p "$WORK"

# Runs pakrun-cli.exe under wine with the arguments; output in $WORK/NAME.out.
cli() {
  local name="$1"
  shift
  if ! wine "$CLI" "$@" >"$WORK/$name.out" 2>&1 </dev/null; then
    echo "pakrun-cli.exe $*: failed" >&2
    cat "$WORK/$name.out" >&2
    return 1
  fi
}

step "pakrun-cli.exe: --version, --list-ports"
if ! cli version --version || ! grep -q "$(sed -n 's/^project(Pakrun VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" "$WORK/version.out"; then
  failed+=("pakrun-cli.exe --version")
fi
if ! cli ports --list-ports || ! grep -q '^COM5' "$WORK/ports.out"; then
  failed+=("pakrun-cli.exe --list-ports (no COM5)")
fi

# Runs examples/loopback.txt on device $2 with both reports; checks them and the log file.
check_device() {
  local name="$1" device="$2"
  # Called after ||, where set -e does not hold: each step returns on failure itself.
  cli "$name" --device "$device" --timeout 60 --log "$WORK/$name.log" \
    --report "$WORK/$name.xml" examples/loopback.txt || return 1
  cli "$name-json" --device "$device" --timeout 60 --report "$WORK/$name.json" examples/loopback.txt || return 1
  [ -s "$WORK/$name.log" ] || return 1
  # Debian's python3, which has python3-junitparser (a version manager's may not).
  /usr/bin/python3 - "$WORK/$name.xml" "$WORK/$name.json" <<'EOF'
import json, sys
import junitparser
xml = junitparser.JUnitXml.fromfile(sys.argv[1])
cases = [case for suite in xml for case in suite]
assert len(cases) == 1 and cases[0].is_passed, f"JUnit report: {cases}"
script = json.load(open(sys.argv[2], encoding="utf-8"))["scripts"][0]
assert script["outcome"] == "finished" and script["exit"] == 0, script
assert all(step["status"] in (None, "OK") for step in script["steps"]), script["steps"]
EOF
}

step "pakrun-cli.exe: a script on loop://"
check_device loop loop:// || failed+=("pakrun-cli.exe on loop://")
step "pakrun-cli.exe: a script on COM5 (the Win32 comm calls)"
# Not "com5.log": on Windows a file named after a device (COM5, with any extension) is the device.
check_device comport COM5 || failed+=("pakrun-cli.exe on COM5")

step "pakrun-cli.exe: socket:// and rfc2217:// to ser2net on the host"
start_echo_device "$OUT/ser2net-device"
RAW_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
RFC_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$WORK/ser2net.yaml" <<EOF
%YAML 1.1
---
connection: &raw
  accepter: tcp,127.0.0.1,$RAW_PORT
  connector: serialdev,$(readlink "$OUT/ser2net-device"),9600n81,local
connection: &rfc
  accepter: telnet(rfc2217),tcp,127.0.0.1,$RFC_PORT
  connector: serialdev,$(readlink "$OUT/ser2net-device"),9600n81,local
EOF
ser2net -n -u -c "$WORK/ser2net.yaml" -P "$WORK/ser2net.pid" >"$WORK/ser2net.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $RAW_PORT), 1).close()" 2>/dev/null && break
  sleep 0.1
done
check_device socket "socket://127.0.0.1:$RAW_PORT" || failed+=("pakrun-cli.exe on socket://")
check_device rfc2217 "rfc2217://127.0.0.1:$RFC_PORT" || failed+=("pakrun-cli.exe on rfc2217://")

step "pakrun.exe --self-check (minimal platform)"
WINEQT_QPA_PLATFORM=minimal wine "$APP/src/app/pakrun.exe" --self-check </dev/null || failed+=("pakrun.exe --self-check")

step "Installer (scripts/package-windows.sh --test)"
wineserver -k 2>/dev/null || true  # the installer check runs without a lasting server
bash scripts/package-windows.sh --test || failed+=("the installer (scripts/package-windows.sh --test)")

if [ ${#failed[@]} -gt 0 ]; then
  echo "== [${SECONDS}s] Windows program check FAILED:" >&2
  printf '   - %s\n' "${failed[@]}" >&2
  exit 1
fi
step "Windows program check done"
