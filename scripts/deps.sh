#!/usr/bin/env bash
# Installs the Debian packages Pixaro needs to build, run and test.
# Idempotent: only missing packages are installed, so a second run is quiet.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config clang libclang-rt-14-dev clang-format
  qt6-base-dev libjpeg62-turbo-dev libgif-dev libcups2-dev liblcms2-dev
  # run: the fonts the window asks for by metric; metafile text in Chinese, Japanese and
  # Korean (WenQuanYi Micro Hei, 5 MB), the pictures of Wingdings, Wingdings 2 and 3 and
  # Webdings (Symbola, 3 MB) and the Symbol font's characters with its widths (Standard Symbols
  # PS, 21 kB); Qt's own dialogs in German
  fonts-liberation2 fontconfig xdg-utils fonts-wqy-microhei fonts-symbola fonts-urw-base35
  qt6-translations-l10n
  # tests: a real X server, a driver for it, screenshots, a real print queue
  xvfb xdotool x11-utils imagemagick libjpeg-turbo-progs poppler-utils
  cups printer-driver-cups-pdf
  # packaging: the Wayland platform plugin the folder carries, run paths, bare roots to test in,
  # a Wayland compositor that draws no window frames to run the folder under, the medium's
  # disc image
  qt6-wayland patchelf debootstrap weston xorriso
  # tests: the accessibility bus and a screen reader's view of it
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  # tests: a CMYK press profile
  libgs-common
  # tests: the web page in real browsers, driven from Node (tests/web/package.json)
  chromium firefox-esr
)
# Any Node from 18 on runs the web tests; Debian's is taken only where there is none.
command -v node >/dev/null || packages+=(nodejs npm)
# The Windows build and its tests under Wine, only where a Windows toolchain is at hand
# (scripts/windows/locate-toolchain.sh): they cost a machine without one about 500 MB.
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/windows/locate-toolchain.sh
. "$root/scripts/windows/locate-toolchain.sh"
if windows_toolchain_ready || [ -f "$PIXARO_WINDOWS_TOOLCHAIN/$toolchain_name-posix.tar.xz" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build wine64 wine)
  # signing it: Authenticode, and certificates read (and made for the tests)
  packages+=(osslsigncode openssl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The web tests' own tools, exactly as the lock file has them: again only when it changed.
web=$root/tests/web
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
  [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  echo "Installing the web tests' tools (npm ci)"
  npm ci --prefix "$web" --no-audit --no-fund --loglevel=error >/dev/null
  touch "$web/node_modules/.package-lock.json"
fi
