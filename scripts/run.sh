#!/usr/bin/env bash
# Sets up the machine, builds Pakrun into build/ and runs it: the GUI with
# examples/loopback.txt when a display is there, otherwise the headless runner on the
# built-in loopback device, which prints the run's log.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
targets=(pakrun-cli)
# The target list is read whole before it is searched: grep -q would close the pipe early,
# and the build tool's broken pipe would fail the test under pipefail.
target_list="$(cmake --build build --target help)"
if grep -q '^pakrun:' <<<"$target_list"; then
  targets+=(pakrun)
fi
cmake --build build -j "${JOBS:-2}" --target "${targets[@]}"

GUI=build/src/app/pakrun
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$GUI" ]; then
  exec "$GUI" examples/loopback.txt
fi
exec build/src/cli/pakrun-cli --device loop:// examples/loopback.txt
