#!/usr/bin/env bash
# Makes a catalogue folder for Windows to hand out: pixaro.exe at the top of OUT, its private
# runtime in OUT/pixaro-runtime-windows, and, when CONTENT is given, that content folder's files;
# then the reproducible archive OUT.zip beside OUT.
#   --publisher  makes the publisher's kit in OUT instead: pixaro-check.exe, its runtime and a
#                German LIESMICH.txt (the recipient's folder never carries the check)
# Both are made beside OUT first and take their places only when whole; an OUT that holds
# anything but an earlier Windows folder is left alone.
# Usage: bash scripts/package-windows.sh OUT [CONTENT]
#        bash scripts/package-windows.sh --publisher OUT
# Needs the Windows toolchain (scripts/windows/locate-toolchain.sh); exits 77 saying why when
# there is none.
set -euo pipefail
usage="usage: bash scripts/package-windows.sh OUT [CONTENT]
       bash scripts/package-windows.sh --publisher OUT"
refuse() {
  echo "$usage" >&2
  exit 2
}
publisher=false
while [ $# -gt 0 ]; do
  case $1 in
    --publisher) publisher=true ;;
    --*) refuse ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 1 ] && [ $# -le 2 ] || refuse
! $publisher || [ $# -eq 1 ] || refuse
out=$(realpath -m "$1")
content=${2:+$(realpath -e "$2")}
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=package/folder-steps.sh
. package/folder-steps.sh
refuse_foreign_folder "$out" "$out/pixaro-runtime-windows"

bash scripts/windows/build.sh
# shellcheck source=scripts/windows/locate-toolchain.sh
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
if $publisher; then
  bash package/windows/make_kit.sh build-windows/check/pixaro-check.exe \
    "$PIXARO_WINDOWS_QT/install" "$made"
else
  bash package/windows/make_folder.sh build-windows/ui/pixaro.exe "$PIXARO_WINDOWS_QT/install" \
    "$made" "$content"
fi
python3 package/make_zip.py "$made" "$staging/archive.zip" "$SOURCE_DATE_EPOCH"

rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive.zip" "$out.zip"
echo "$out: $(du -sh "$out" | cut -f1), $out.zip: $(du -sh "$out.zip" | cut -f1)"
