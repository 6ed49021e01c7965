#!/usr/bin/env bash
# Makes a catalogue folder for Windows to hand out: pixaro.exe at the top of OUT, its private
# runtime in OUT/pixaro-runtime-windows, and, when CONTENT is given, that content folder's files; then
# the reproducible archive OUT.zip beside OUT. Both are made beside OUT first and take their
# places only when whole; an OUT that holds anything but an earlier Windows folder is left alone.
# Usage: bash scripts/package-windows.sh OUT [CONTENT]
# Needs the Windows toolchain (scripts/windows/locate-toolchain.sh); exits 77 saying why when
# there is none.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || {
  echo "usage: bash scripts/package-windows.sh OUT [CONTENT]" >&2
  exit 2
}
out=$(realpath -m "$1")
content=${2:+$(realpath -e "$2")}
cd "$(dirname "$0")/.."

if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -d "$out/pixaro-runtime-windows" ]; then
  echo "$out exists and is no catalogue folder; not replacing it" >&2
  exit 1
fi
bash scripts/windows/build.sh
root=$PWD
. scripts/windows/locate-toolchain.sh
# Everything stamped with the time of the last commit: the libraries' headers (binutils reads
# this variable when it strips them) and the archive's entries.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH

# Made beside OUT under a name of its own, so that neither OUT nor OUT.zip is ever half-written.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$(dirname "$out")/.$(basename "$out").XXXXXX")
trap 'rm -rf "$staging"' EXIT
made=$staging/$(basename "$out")
bash package/windows/make_folder.sh build-windows/ui/pixaro.exe "$PIXARO_WINDOWS_QT/install" \
  "$made" "$content"
python3 package/make_zip.py "$made" "$staging/archive.zip" "$SOURCE_DATE_EPOCH"
rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive.zip" "$out.zip"
echo "$out: $(du -sh "$out" | cut -f1), $out.zip: $(du -sh "$out.zip" | cut -f1)"
