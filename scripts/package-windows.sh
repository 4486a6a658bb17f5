#!/usr/bin/env bash
# Builds the Windows installer of Pakrun with NSIS (dist/windows/pakrun.nsi) from the programs
# that scripts/test-windows.sh cross-built into build-windows/app and the Qt for Windows of the
# cache. The layout, in build-windows/package/stage, is that of an install on Linux:
#   bin\      pakrun.exe, pakrun-cli.exe, the File>New templates, the Qt and compiler DLLs,
#             qt.conf, plugins\ (platform, style, image formats) and translations\ (Qt's)
#   share\doc\pakrun\README.md, examples\
# The installer is build-windows/package/pakrun-VERSION-win64.exe.
# --test: installs it silently under wine (in the wine prefix of build-windows/), runs the
# installed pakrun-cli.exe --version and a loop:// script and pakrun.exe --self-check on the
# minimal platform, uninstalls, and checks that nothing is left.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT="$PWD/build-windows"
APP="$OUT/app"
PACKAGE="$OUT/package"
STAGE="$PACKAGE/stage"
QT_PREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/pakrun/qt-6.4.2-mingw64"
VERSION="$(sed -n 's/^project(Pakrun VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
SETUP="$PACKAGE/pakrun-$VERSION-win64.exe"

step() {
  echo "== [${SECONDS}s] $*"
}

for program in "$APP/src/app/pakrun.exe" "$APP/src/cli/pakrun-cli.exe"; do
  if [ ! -f "$program" ]; then
    echo "package-windows: $program is missing; build it with scripts/test-windows.sh" >&2
    exit 1
  fi
done

# shellcheck source=scripts/windows-env.sh
source scripts/windows-env.sh "$QT_PREFIX"

step "Layout ($STAGE)"
rm -rf "$STAGE"
mkdir -p "$STAGE/bin" "$STAGE/share/doc/pakrun" "$STAGE/examples"
cp "$APP/src/app/pakrun.exe" "$APP/src/cli/pakrun-cli.exe" src/res/Pakrun.txt src/res/Pakrun_en.txt "$STAGE/bin/"
for module in Core Gui Widgets Network; do
  cp "$QT_PREFIX/bin/Qt6$module.dll" "$STAGE/bin/"
done
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")")" "$STAGE/bin/"
done
# The plugins the programs load: the Windows platform (and minimal, for --self-check
# without a desktop), the styles and the image formats that were built.
for kind in platforms styles imageformats; do
  if [ -d "$QT_PREFIX/plugins/$kind" ]; then
    mkdir -p "$STAGE/bin/plugins/$kind"
    cp "$QT_PREFIX/plugins/$kind"/*.dll "$STAGE/bin/plugins/$kind/"
  fi
done
# Qt's own texts (the buttons of its dialogs) in Japanese; .qm files are the same on every system.
mkdir -p "$STAGE/bin/translations"
cp /usr/share/qt6/translations/qt_ja.qm /usr/share/qt6/translations/qtbase_ja.qm "$STAGE/bin/translations/"
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' >"$STAGE/bin/qt.conf"
cp README.md "$STAGE/share/doc/pakrun/"
cp examples/*.txt "$STAGE/examples/"

step "Installer ($SETUP)"
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$SETUP" \
  dist/windows/pakrun.nsi >/dev/null
ls -l "$SETUP"

[ "${1:-}" = "--test" ] || exit 0

step "Silent install under wine"
mkdir -p "$WINEPREFIX"
# No lasting server here: the uninstaller runs a copy of itself and returns at once, and
# "wineserver -w" waits until every program of the prefix has ended.
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wine wineboot --init </dev/null
wineserver -w
INSTDIR_WIN='C:\Program Files\Pakrun'
INSTDIR="$WINEPREFIX/drive_c/Program Files/Pakrun"
rm -rf "$INSTDIR"
wine "$SETUP" /S </dev/null
wineserver -w
[ -f "$INSTDIR/bin/pakrun.exe" ] || { echo "package-windows: nothing installed in $INSTDIR" >&2; exit 1; }
START_MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pakrun"
[ -f "$START_MENU/Pakrun.lnk" ] || { echo "package-windows: no Start-menu entry" >&2; exit 1; }
if wine reg query 'HKCR\.txt' /ve 2>/dev/null </dev/null | grep -q Pakrun.Script; then
  echo "package-windows: .txt is opened with Pakrun although nobody asked for it" >&2
  exit 1
fi

# The installed programs run with what the installer laid out: no WINEPATH, no plugin path.
installed() {
  env -u WINEPATH -u WINEQT_PLUGIN_PATH wine "$INSTDIR_WIN\\bin\\$1" "${@:2}" </dev/null
}
step "Installed pakrun-cli.exe: --version and a loop:// script"
installed pakrun-cli.exe --version | grep -q "$VERSION"
installed pakrun-cli.exe --device loop:// "$INSTDIR_WIN\\examples\\loopback.txt" >/dev/null
step "Installed pakrun.exe --self-check (minimal platform)"
WINEQT_QPA_PLATFORM=minimal installed pakrun.exe --self-check

step "Silent uninstall"
wine "$INSTDIR_WIN\\uninstall.exe" /S </dev/null
wineserver -w
left=()
[ ! -e "$INSTDIR" ] || left+=("$INSTDIR")
[ ! -e "$START_MENU" ] || left+=("$START_MENU")
for key in 'HKLM\Software\Pakrun' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pakrun' 'HKCR\Pakrun.Script'; do
  if wine reg query "$key" >/dev/null 2>&1 </dev/null; then
    left+=("$key")
  fi
done
if [ ${#left[@]} -gt 0 ]; then
  echo "package-windows: left after uninstall: ${left[*]}" >&2
  exit 1
fi
step "Installer check done"
