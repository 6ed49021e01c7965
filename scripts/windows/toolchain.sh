#!/usr/bin/env bash
# Builds the Windows toolchain into the cache, once, when no ready one is at hand (see
# locate-toolchain.sh): Qt 6.4.2 and the picture libraries for 64-bit Windows, cross-built with
# Debian's mingw-w64 from Debian 12's own source packages. About an hour and 6 GB on 2 cores.
# Never run in CI. Needs root for apt-get (deb-src entries and build tools).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/windows/locate-toolchain.sh
. "$root/scripts/windows/locate-toolchain.sh"
if locate_windows_toolchain 2>/dev/null; then
  echo "Windows toolchain ready in $PIXARO_WINDOWS_QT"
  exit 0
fi

host=x86_64-w64-mingw32
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

# Sources of the archive this machine installs from.
if ! grep -rqs '^deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "deb-src http://deb.debian.org/debian bookworm main" |
    "${as_root[@]}" tee /etc/apt/sources.list.d/pixaro-windows-src.list >/dev/null
fi
apt update -qq
apt install -y -qq --no-install-recommends dpkg-dev g++-mingw-w64-x86-64-posix mingw-w64-tools \
  cmake ninja-build nasm make qt6-base-dev qt6-base-dev-tools xz-utils >/dev/null

work=$PIXARO_WINDOWS_CACHE/build
target=$PIXARO_WINDOWS_CACHE/.making-$toolchain_name
prefix=$target/install
rm -rf "$work" "$target"
mkdir -p "$work" "$prefix"
cd "$work"
apt-get source -qq qt6-base libjpeg-turbo giflib lcms2 >/dev/null
source_of() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

# The CMake toolchain file: Debian's posix-thread compilers, libraries searched in the prefix.
cat >"$target/mingw-posix.cmake" <<'CMAKE'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   /usr/bin/x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/x86_64-w64-mingw32-windres)
set(CMAKE_AR           /usr/bin/x86_64-w64-mingw32-ar)
set(CMAKE_RANLIB       /usr/bin/x86_64-w64-mingw32-ranlib)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR}/install)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE
toolchain_file=$target/mingw-posix.cmake
jobs=$(nproc)

# libjpeg-turbo: its own CMake build, SIMD through nasm; libjpeg-62.dll.
cmake -G Ninja -S "$(source_of libjpeg-turbo)" -B jpeg -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_STATIC=OFF >/dev/null
ninja -C jpeg -j"$jobs" install >/dev/null

# giflib: its Makefile makes Linux libraries only, so libgif-7.dll is linked from its objects.
(
  cd "$(source_of giflib)"
  objects=()
  for part in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    $host-gcc-posix -O2 -Wall -c "$part.c" -o "$part.o"
    objects+=("$part.o")
  done
  $host-gcc-posix -shared -o "$prefix/bin/libgif-7.dll" "${objects[@]}" \
    -Wl,--out-implib,"$prefix/lib/libgif.dll.a"
  install -m 644 gif_lib.h "$prefix/include/"
)

# Little CMS: autotools.
(
  cd "$(source_of lcms2)"
  ./configure -q --host=$host --prefix="$prefix" CC=$host-gcc-posix --disable-static >/dev/null
  make -s -j"$jobs" install >/dev/null
)

# Qt. The +dfsg source lacks the tablet input library, so tablet events and direct2d are off;
# Qt 6.4.2's Windows print engine and platform plugin then still call a DirectWrite font
# engine function that only exists with direct2d. Those guards are tightened here.
qt=$(source_of qt6-base)
tighten() { # FILE GUARD NEXT-LINE-PATTERN EXPECTED-COUNT
  local file=$qt/$1 before after
  before=$(grep -c "^#if QT_CONFIG($2) && QT_CONFIG(direct2d)$" "$file" || true)
  sed -i "/^#if QT_CONFIG($2)\$/{N;/$3/s/^#if QT_CONFIG($2)\\n/#if QT_CONFIG($2) \\&\\& QT_CONFIG(direct2d)\\n/}" "$file"
  after=$(grep -c "^#if QT_CONFIG($2) && QT_CONFIG(direct2d)$" "$file" || true)
  [ $((after - before)) -eq "$4" ] || { echo "unexpected guards in $1" >&2; exit 1; }
}
tighten src/printsupport/platform/windows/qprintengine_win.cpp directwrite \
  'qwindowsfontenginedirectwrite_p.h\|DirectWrite' 3
tighten src/plugins/platforms/windows/qwindowsintegration.cpp directwrite3 \
  'qwindowsdirectwritefontdatabase_p.h\|FontDatabaseDirectWrite' 2

cmake -G Ninja -S "$qt" -B qt -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_icu=OFF -DFEATURE_glib=OFF >/dev/null
nice ninja -C qt -j"$jobs"
ninja -C qt install >/dev/null

rm -rf "$PIXARO_WINDOWS_QT"
mv "$target" "$PIXARO_WINDOWS_QT"
rm -rf "$work"
windows_toolchain_ready
echo "Windows toolchain built in $PIXARO_WINDOWS_QT"
