#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pakrun need.
# Optional groups named as arguments add their packages:
#   windows  the mingw-w64 cross compiler (posix threads) and wine64, to build the engine
#            and the programs for Windows and run their tests (scripts/test-windows-engine.sh,
#            scripts/test-windows.sh); NSIS for the installer (scripts/package-windows.sh);
#            dpkg-dev to unpack Debian's Qt source (scripts/build-qt-windows.sh)
# Idempotent: when every package is already there it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-qpa-plugins qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-ipafont-gothic
  python3-serial xxd
  libboost-dev python3-junitparser
  scdoc file man-db bash-completion desktop-file-utils appstream lintian
  ser2net
  tshark
  python3-pytest
  python3-pymodbus python3-serial-asyncio
  xvfb openbox x11-utils xdotool
)

# GoogleTest is built from the sources of `googletest` (/usr/src/googletest) for Windows.
# `wine` brings the wine and wineserver commands; the 32-bit half is not needed.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix
  wine wine64
  googletest
  nsis
  dpkg-dev
)

for group in "$@"; do
  case "$group" in
    windows) PACKAGES+=("${WINDOWS_PACKAGES[@]}") ;;
    *) echo "setup: unknown package group '$group' (known: windows)" >&2; exit 64 ;;
  esac
done

# Installs every package of $@ that is not installed yet, with apt-get after apt-get update.
install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  echo "setup: installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Non-interactive: debconf's defaults answer the questions of a package (tshark asks
  # whether non-root users may capture; the default, no, is what we want).
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_missing "${PACKAGES[@]}"
