#!/usr/bin/env bash
# Makes a catalogue folder to hand out: the program at the top of OUT, its private runtime
# beside it and, when CONTENT is given, that content folder's files, which pixaro-check
# checks there first: with errors the folder is not packed (the check's report on standard
# output, exit status 1, OUT as it was) unless --force is given. Then OUT takes its place and
# the reproducible archive OUT.tar.gz is made beside it.
# Usage: bash scripts/package.sh [--force] OUT [CONTENT]
# The programs come from the release build in build/, brought up to date first; a build
# folder named in PIXARO_BUILD_DIR is taken as it is.
set -euo pipefail
usage="usage: bash scripts/package.sh [--force] OUT [CONTENT]"
force=false
if [ "${1:-}" = --force ]; then
  force=true
  shift
fi
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "$usage" >&2; exit 2; }
out=$(realpath -m "$1")
content=${2:+$(realpath -e "$2")}
cd "$(dirname "$0")/.."

if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -d "$out/pixaro-runtime" ]; then
  echo "$out exists and is no catalogue folder; not replacing it" >&2
  exit 1
fi
# shellcheck source=scripts/packing-steps.sh
. scripts/packing-steps.sh
use_build pixaro pixaro-check

# Made and checked beside OUT under a name of its own, so that OUT is never half-written.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$(dirname "$out")/.$(basename "$out").XXXXXX")
trap 'rm -rf "$staging"' EXIT
made=$staging/$(basename "$out")
bash package/make_folder.sh "$build/ui/pixaro" "$made" "$content"

# Without content there is nothing to check yet: the publisher adds it to OUT later.
if [ -n "$content" ]; then
  status=0
  report=$("$build/check/pixaro-check" "$made") || status=$?
  [ "$status" -le 1 ] || { echo "pixaro-check could not check $made" >&2; exit 1; }
  printf '%s\n' "${report//"$made"/"$out"}"
  if [ "$status" -eq 1 ] && ! $force; then
    echo "$out: not packed, the check found errors (--force packs it anyway)" >&2
    exit 1
  fi
fi

# Sorted names, one owner, and the time of the last commit for every file. Packed before
# either takes its place, so that a disk that fills up leaves the earlier folder and archive.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner --mode='u+rw,go=u-w' \
  --format=gnu -C "$staging" -cf - "$(basename "$out")" | gzip -9n >"$staging/archive"
rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive" "$out.tar.gz"
echo "$out: $(du -sh "$out" | cut -f1), $out.tar.gz: $(du -sh "$out.tar.gz" | cut -f1)"
