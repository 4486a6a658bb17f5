# Sourced by the Windows scripts: runs programs under wine in the wine prefix of
# build-windows/, without a display, with the DLLs of the Qt for Windows given as $1 (its
# bin/ and plugins/) and of the mingw-w64 C++ runtime found. wine hands a Windows program no
# QT_ variable of the host: QT_X reaches it when set as WINEQT_X. PAKRUN_WINE_EMULATOR names a
# program (build-windows/wine-run) that runs its arguments under wine in the same
# environment: the CMAKE_CROSSCOMPILING_EMULATOR of the tests, also when ctest is run by hand.

# A Unix path as wine names it on its Z: drive.
wine_path() {
  local path="$1"
  echo "Z:${path//\//\\}"
}

# The folders of the compiler's runtime DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll), which the Qt DLLs and programs built against them load.
PAKRUN_MINGW_DLL_DIRS=(
  "$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")")"
  "$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")"
)

PAKRUN_WINE_ENV=(
  WINEPREFIX="$PWD/build-windows/wineprefix" WINEARCH=win64 WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  WINEPATH="$(wine_path "$1/bin");$(wine_path "${PAKRUN_MINGW_DLL_DIRS[0]}");$(wine_path "${PAKRUN_MINGW_DLL_DIRS[1]}")"
  WINEQT_PLUGIN_PATH="$(wine_path "$1/plugins")"
)
export "${PAKRUN_WINE_ENV[@]}"
unset DISPLAY WAYLAND_DISPLAY
PAKRUN_WINE_EMULATOR="$PWD/build-windows/wine-run"
mkdir -p build-windows
{
  echo '#!/bin/sh'
  echo '# Runs a Windows program under wine for the tests (written by scripts/windows-env.sh).'
  printf 'exec env -u DISPLAY -u WAYLAND_DISPLAY'
  printf " '%s'" "${PAKRUN_WINE_ENV[@]}"
  echo ' wine "$@"'
} >"$PAKRUN_WINE_EMULATOR"
chmod +x "$PAKRUN_WINE_EMULATOR"
