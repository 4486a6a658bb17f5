#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once and keeps it: fetches Debian's source packages of qt6-base
# and qt6-serialport in the version of the host's Qt, through a private apt configuration (the
# machine's own apt configuration is not touched), and cross-builds the modules Pakrun needs
# (Core, Gui, Widgets, Network, Test, the windows and offscreen platform plugins, SerialPort)
# with mingw-w64 (posix threads) and the host's Qt as the host tools (QT_HOST_PATH=/usr).
# Installs into ${XDG_CACHE_HOME:-~/.cache}/pakrun/qt-<version>-mingw64 with a stamp file of the
# versions and options; when the stamp is there, nothing is done.
# Environment: JOBS (default 2), NICE (default 15), PAKRUN_QT_WORK (work folder, default
# ${XDG_CACHE_HOME:-~/.cache}/pakrun/qt-work; removed after a successful build). A build that
# was stopped goes on where it stopped when the script is called again.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-2}"
NICE="${NICE:-15}"
# The real path: Qt's build refuses a build folder reached through a symbolic link.
CACHE="$(realpath -m "${XDG_CACHE_HOME:-$HOME/.cache}/pakrun")"
TOOLCHAIN="$PWD/cmake/mingw-w64-x86_64.cmake"

# The host's Qt decides the version: its tools (moc, rcc, uic) build the Windows Qt.
HOST_QT_DEB="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
HOST_SERIAL_DEB="$(dpkg-query -W -f='${Version}' qt6-serialport-dev)"
QT_VERSION="${HOST_QT_DEB%%+*}"
QT_VERSION="${QT_VERSION%%-*}"
PREFIX="$CACHE/qt-$QT_VERSION-mingw64"
STAMP="$PREFIX/pakrun-qt.stamp"
WORK="${PAKRUN_QT_WORK:-$CACHE/qt-work}"

# Features Pakrun does not use are off: fewer compile steps, no external libraries to find.
QTBASE_OPTIONS=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_sql_sqlite=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF -DFEATURE_direct2d=OFF -DFEATURE_androiddeployqt=OFF
)

step() {
  echo "== [$(date -u +%H:%M:%S), ${SECONDS}s] $*"
}

if [ -f "$STAMP" ]; then
  echo "Qt for Windows is already built: $PREFIX (delete $STAMP to build it again)"
  exit 0
fi

step "Qt $QT_VERSION for Windows into $PREFIX (host qt6-base $HOST_QT_DEB, qt6-serialport $HOST_SERIAL_DEB)"
bash scripts/setup.sh windows
mkdir -p "$WORK"

# apt with a configuration of its own: its own source list of Debian's source indexes and its
# own state and cache folders, so the machine's apt configuration and lists stay as they are.
APT_DIR="$WORK/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$APT_DIR/sources.list.d" "$APT_DIR/preferences.d"
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$APT_DIR/sources.list" <<EOF
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian-security bookworm-security main
EOF
APT_OPTIONS=(
  -o Dir::Etc::sourcelist="$APT_DIR/sources.list"
  -o Dir::Etc::sourceparts="$APT_DIR/sources.list.d"
  -o Dir::Etc::preferencesparts="$APT_DIR/preferences.d"
  -o Dir::State::Lists="$APT_DIR/lists"
  -o Dir::State::status=/dev/null
  -o Dir::Cache="$APT_DIR/cache"
  -o APT::Sandbox::User=root
  -o Debug::NoLocking=1
)

step "Source indexes (private apt configuration in $APT_DIR)"
[ -n "$(ls "$APT_DIR/lists" | grep -v partial)" ] || apt-get "${APT_OPTIONS[@]}" -qq update

# Fetches source package $1 in Debian version $2 into folder $3 and unpacks it with Debian's
# patches applied (dpkg-source); prints the unpacked folder. Fails when the files are missing.
# A source unpacked before is kept, so that a stopped build goes on.
fetch_source() {
  local package="$1" version="$2" into="$3"
  if [ "$(cat "$into/unpacked" 2>/dev/null)" = "$version" ]; then
    echo "$into/src"
    return 0
  fi
  mkdir -p "$into"
  (cd "$into" && apt-get "${APT_OPTIONS[@]}" -qq source --download-only "$package=$version") >&2 || return 1
  local dsc
  dsc="$(ls "$into"/"${package}"_*.dsc | head -n 1)"
  rm -rf "$into/src"
  dpkg-source --no-check -x "$dsc" "$into/src" >&2 || return 1
  echo "$version" >"$into/unpacked"
  echo "$into/src"
}

step "Source of qt6-base $HOST_QT_DEB"
QTBASE_SRC="$(fetch_source qt6-base "$HOST_QT_DEB" "$WORK/qtbase")"
# Debian's source leaves out the Wintab header (its licence forbids changes), which the windows
# platform plugin needs for graphics tablets: the plugin is built without Wintab tablets.
# Repeatable: a second pass finds nothing to change.
WINDOWS_PLUGIN="$QTBASE_SRC/src/plugins/platforms/windows"
if [ ! -d "$QTBASE_SRC/src/3rdparty/wintab" ]; then
  sed -i 's/QT_CONFIG(tabletevent)/0/' "$WINDOWS_PLUGIN"/*.cpp "$WINDOWS_PLUGIN"/*.h
  sed -i 's/CONDITION QT_FEATURE_tabletevent$/CONDITION FALSE/' "$WINDOWS_PLUGIN/CMakeLists.txt"
fi
# With OpenGL off, Qt 6.4's configure still turns on dynamic OpenGL for Windows, and the plugin's
# window code then calls into OpenGL classes that are not built: the plugin is built without it.
sed -i 's/QT_CONFIG(dynamicgl)/0/' "$WINDOWS_PLUGIN/qwindowswindow.cpp"
# The DirectWrite font database is built into Qt Gui only with Direct2D, which is off; the plugin
# uses the GDI font database, its default, and leaves the DirectWrite one out.
sed -i 's/QT_CONFIG(directwrite3)/0/' "$WINDOWS_PLUGIN/qwindowsintegration.cpp"
SERIAL_SRC=""
step "Source of qt6-serialport $HOST_SERIAL_DEB"
if SERIAL_SRC="$(fetch_source qt6-serialport "$HOST_SERIAL_DEB" "$WORK/qtserialport")"; then
  :
else
  SERIAL_SRC=""
  echo "qt6-serialport $HOST_SERIAL_DEB: the mirror does not give its source files;" \
    "Pakrun opens COM ports through the Win32 calls directly instead"
fi

step "qtbase: configure ($WORK/qtbase-build)"
nice -n "$NICE" cmake -S "$QTBASE_SRC" -B "$WORK/qtbase-build" -G Ninja --log-level=WARNING \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DPAKRUN_MINGW_SHARED_RUNTIME=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" "${QTBASE_OPTIONS[@]}"
step "qtbase: build with $JOBS jobs at nice $NICE"
nice -n "$NICE" cmake --build "$WORK/qtbase-build" -j "$JOBS"
step "qtbase: install"
cmake --install "$WORK/qtbase-build" >/dev/null

if [ -n "$SERIAL_SRC" ]; then
  step "qtserialport: configure and build"
  nice -n "$NICE" cmake -S "$SERIAL_SRC" -B "$WORK/qtserialport-build" -G Ninja --log-level=WARNING \
    -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" -DPAKRUN_MINGW_SHARED_RUNTIME=ON \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  nice -n "$NICE" cmake --build "$WORK/qtserialport-build" -j "$JOBS"
  cmake --install "$WORK/qtserialport-build" >/dev/null
fi

cat >"$STAMP" <<EOF
qt6-base $HOST_QT_DEB
qt6-serialport ${SERIAL_SRC:+$HOST_SERIAL_DEB}${SERIAL_SRC:-missing from the mirror: not built}
compiler $(x86_64-w64-mingw32-g++-posix --version | head -n 1)
options ${QTBASE_OPTIONS[*]}
built $(date -u +%Y-%m-%dT%H:%M:%SZ) in ${SECONDS}s with $JOBS jobs
EOF
rm -rf "$WORK"
step "Qt for Windows done in $((SECONDS / 60)) min $((SECONDS % 60)) s: $PREFIX"
