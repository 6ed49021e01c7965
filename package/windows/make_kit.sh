#!/usr/bin/env bash
# Makes the publisher's kit for Windows: pixaro-check.exe at its top, its private runtime
# (runtime-steps.sh) beside it, with the fonts the viewer carries, and a German LIESMICH.txt.
# Usage: make_kit.sh CHECK QT OUT
#   CHECK  the cross-built pixaro-check.exe
#   QT     the prefix of Qt and the picture libraries for Windows
#   OUT    the folder to make; an earlier folder made here is replaced
set -euo pipefail
# shellcheck source=package/windows/runtime-steps.sh
. "$(dirname "$0")/runtime-steps.sh"
check=$1
qt=$2
out=$3

start_folder "$out" "$out/$runtime_name"
install_program "$check" "$out" pixaro-check.exe
add_runtime "$out" "$qt" "$windows_package/check-plugins.list" font
# Windows' own editor shows Windows line ends best; every other one reads them too.
sed 's/$/\r/' "$windows_package/publisher-readme.txt" >"$out/LIESMICH.txt"
