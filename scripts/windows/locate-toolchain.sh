# Sourced by the Windows scripts, with $root the project's root. Finds the cross toolchain
# (Qt 6.4.2 and the picture libraries for 64-bit Windows, with its CMake toolchain file) and
# sets PIXARO_WINDOWS_QT to its unpacked folder, or prints why there is none and returns 1.
#   PIXARO_WINDOWS_TOOLCHAIN  folder holding the ready-made qt6.4.2-mingw64-posix.tar.xz
#                             (default: ../shared/toolchains/qt6.4.2-mingw64 beside the project)
#   PIXARO_WINDOWS_CACHE      where it is unpacked or built, outside the repository
#                             (default: ${XDG_CACHE_HOME:-$HOME/.cache}/pixaro-windows)
toolchain_name=qt6.4.2-mingw64
PIXARO_WINDOWS_TOOLCHAIN=${PIXARO_WINDOWS_TOOLCHAIN:-$root/../shared/toolchains/$toolchain_name}
PIXARO_WINDOWS_CACHE=${PIXARO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pixaro-windows}
PIXARO_WINDOWS_QT=$PIXARO_WINDOWS_CACHE/$toolchain_name

windows_toolchain_ready() {
  [ -f "$PIXARO_WINDOWS_QT/mingw-posix.cmake" ] &&
    [ -f "$PIXARO_WINDOWS_QT/install/lib/cmake/Qt6/qt.toolchain.cmake" ]
}

locate_windows_toolchain() {
  windows_toolchain_ready && return 0
  local archive=$PIXARO_WINDOWS_TOOLCHAIN/$toolchain_name-posix.tar.xz
  if [ ! -f "$archive" ]; then
    echo "no Windows toolchain: neither $PIXARO_WINDOWS_QT nor $archive exists" \
      "(make one with scripts/windows/toolchain.sh)" >&2
    return 1
  fi
  # Unpacked once, beside its final place, and moved there whole.
  mkdir -p "$PIXARO_WINDOWS_CACHE"
  local unpacking
  unpacking=$(mktemp -d "$PIXARO_WINDOWS_CACHE/.unpacking.XXXXXX")
  tar -xJf "$archive" -C "$unpacking"
  rm -rf "$PIXARO_WINDOWS_QT"
  mv "$unpacking/$toolchain_name" "$PIXARO_WINDOWS_QT"
  rm -rf "$unpacking"
  windows_toolchain_ready
}
