#!/usr/bin/env bash
# Makes the web page of a content folder to hand out: OUT/index.html with everything it needs,
# opened from the folder itself or put on any web host, and the reproducible archive OUT.zip.
# The content folder is checked with pixaro-check first: with errors nothing is written (the
# check's report on standard output, exit status 1) unless --force is given.
# Usage: bash scripts/package-web.sh [--force] OUT CONTENT
# The programs come from the release build in build/, brought up to date first; a build
# folder named in PIXARO_BUILD_DIR is taken as it is.
set -euo pipefail
usage="usage: bash scripts/package-web.sh [--force] OUT CONTENT"
force=false
if [ "${1:-}" = --force ]; then
  force=true
  shift
fi
[ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
out=$(realpath -m "$1")
content=$(realpath -e "$2")
cd "$(dirname "$0")/.."

if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/pixaro-web/catalogue.js" ]; then
  echo "$out exists and is no web catalogue; not replacing it" >&2
  exit 1
fi
# shellcheck source=scripts/packing-steps.sh
. scripts/packing-steps.sh
use_build pixaro-check pixaro-web-export

check_content "$content" "$out" "$force"

# Made beside OUT under a name of its own, so that neither OUT nor OUT.zip is ever half-written.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$(dirname "$out")/.$(basename "$out").XXXXXX")
trap 'rm -rf "$staging"' EXIT
made=$staging/$(basename "$out")
"$build/web/pixaro-web-export" "$content" "$made"
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
python3 package/make_zip.py "$made" "$staging/archive.zip" "$stamp"
rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive.zip" "$out.zip"
echo "$out: $(du -sh "$out" | cut -f1), $out.zip: $(du -sh "$out.zip" | cut -f1)"
