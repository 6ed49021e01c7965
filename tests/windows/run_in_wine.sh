#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own, made for the run and removed after;
# its exit status is the program's. Exits 77 saying why when the program or Wine is absent.
# Usage: run_in_wine.sh PROGRAM.exe [ARGUMENT...]
set -euo pipefail
[ -f "$1" ] || { echo "SKIP: no $1 (the Windows toolchain is absent; see windows_folder)"; exit 77; }
command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot --init 2>/dev/null
wine "$@"
