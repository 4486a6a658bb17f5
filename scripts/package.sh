#!/usr/bin/env bash
# Sets up the machine, builds Release into build/ for an install under /usr, and makes the
# Debian package build/pakrun_VERSION-1_ARCH.deb with CPack (library dependencies computed
# by dpkg-shlibdeps). Prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "${JOBS:-2}"

rm -f build/pakrun_*.deb
(cd build && cpack -G DEB >&2)
deb=$(ls build/pakrun_*.deb)
echo "$deb"
