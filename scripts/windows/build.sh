#!/usr/bin/env bash
# Cross-builds pixaro.exe, pixaro-check.exe and the test that needs Windows itself
# (tests/windows/native) for 64-bit Windows into build-windows/ (Release).
# Exits 77 with the reason when there is no Windows toolchain (see locate-toolchain.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=scripts/windows/locate-toolchain.sh
. "$root/scripts/windows/locate-toolchain.sh"
locate_windows_toolchain || exit 77
bash "$root/scripts/deps.sh"
build=$root/build-windows
# The toolchain's pkg-config files name the prefix it was built in; --define-prefix reads it
# from where they lie now.
PKG_CONFIG_LIBDIR=$PIXARO_WINDOWS_QT/install/lib/pkgconfig \
  cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PIXARO_WINDOWS_QT/install/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PIXARO_WINDOWS_QT/mingw-posix.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DPKG_CONFIG_ARGN=--define-prefix >/dev/null
PKG_CONFIG_LIBDIR=$PIXARO_WINDOWS_QT/install/lib/pkgconfig \
  nice cmake --build "$build" -j"$(nproc)" --target pixaro pixaro-check test_long_paths
