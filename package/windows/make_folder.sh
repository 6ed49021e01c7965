#!/usr/bin/env bash
# Makes a catalogue folder that runs as it is on Windows: pixaro.exe at its top and its private
# runtime (libraries, Qt plugins, fonts, translations, licence texts) in the one folder
# pixaro-runtime-windows beside it (runtime-steps.sh).
# Usage: make_folder.sh PROGRAM QT OUT [CONTENT]
#   PROGRAM  the cross-built pixaro.exe
#   QT       the prefix of Qt and the picture libraries for Windows
#   OUT      the folder to make; an earlier folder made here is replaced
#   CONTENT  a content folder whose files are copied in as well (its own program is not)
set -euo pipefail
# shellcheck source=package/windows/runtime-steps.sh
. "$(dirname "$0")/runtime-steps.sh"
program=$1
qt=$2
out=$3
content=${4:-}

start_folder "$out" "$out/$runtime_name"
install_program "$program" "$out" pixaro.exe
add_runtime "$out" "$qt" "$windows_package/plugins.list" font translation
[ -z "$content" ] || copy_content "$content" "$out" pixaro pixaro.exe "$runtime_name"
