#!/usr/bin/env bash
# Makes one medium for every recipient: the content once, with the Linux program, the Windows
# program (where the Windows toolchain is at hand) and the web page beside it, and a short
# German LIESMICH.txt saying which to open; then OUT.zip and the disc image OUT.iso (ISO 9660
# with Joliet for Windows' long names and Rock Ridge for Linux's run bits), both the same bytes
# on every run from the same commit and content. The content is checked with pixaro-check
# first: with errors nothing is written (the report on standard output, exit status 1) unless
# --force is given.
# Usage: bash scripts/package-medium.sh [--force] OUT CONTENT [--label NAME]
# The Linux programs come from the release build in build/, brought up to date first; a build
# folder named in PIXARO_BUILD_DIR is taken as it is.
set -euo pipefail
usage="usage: bash scripts/package-medium.sh [--force] OUT CONTENT [--label NAME]"
force=false
label=
arguments=()
while [ $# -gt 0 ]; do
  case $1 in
    --force) force=true ;;
    --label)
      [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
      label=$2
      shift
      ;;
    *) arguments+=("$1") ;;
  esac
  shift
done
[ ${#arguments[@]} -eq 2 ] || { echo "$usage" >&2; exit 2; }
out=$(realpath -m "${arguments[0]}")
content=$(realpath -e "${arguments[1]}")
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/LIESMICH.txt" ]; then
  echo "$out exists and is no catalogue medium; not replacing it" >&2
  exit 1
fi
# shellcheck source=scripts/packing-steps.sh
. scripts/packing-steps.sh
use_build pixaro pixaro-check pixaro-web-export

check_content "$content" "$out" "$force"

# Everything stamped with the time of the last commit: the Windows libraries' headers (binutils
# reads this variable when it strips them), the archive's entries and the image's dates.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH

# Made beside OUT under a name of its own, so that nothing is ever half-written.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$(dirname "$out")/.$(basename "$out").XXXXXX")
trap 'rm -rf "$staging"' EXIT
made=$staging/$(basename "$out")

# Linux: the program, its runtime and the content, which the other two share.
bash package/make_folder.sh "$build/ui/pixaro" "$made" "$content"

# Windows: the program and its runtime only.
. scripts/windows/locate-toolchain.sh
windows=true
if locate_windows_toolchain; then
  bash scripts/windows/build.sh
  bash package/windows/make_folder.sh build-windows/ui/pixaro.exe "$PIXARO_WINDOWS_QT/install" \
    "$staging/windows"
  mv "$staging/windows/pixaro.exe" "$staging/windows/pixaro-runtime-windows" "$made/"
else
  windows=false
  echo "$out: without the Windows program (no Windows toolchain here)" >&2
fi

# The web page, on the originals the content already put into Bilder.
"$build/web/pixaro-web-export" "$content" "$staging/web"
(cd "$staging/web" && find Bilder -type f -exec cmp -s {} "$made/{}" \; -o -type f -print) |
  grep . && { echo "the web page's originals differ from the content's" >&2; exit 1; }
mv "$staging/web/index.html" "$staging/web/pixaro-web" "$made/"

bash package/medium-readme.sh "$windows" >"$made/LIESMICH.txt"

python3 package/make_zip.py "$made" "$staging/archive.zip" "$SOURCE_DATE_EPOCH"
# ISO 9660 volume names are at most 32 upper-case letters, digits and underscores; German
# letters are spelt out as on typewriters.
volume=$(printf '%s' "${label:-$(basename "$out")}" |
  sed 's/ä/AE/g; s/Ä/AE/g; s/ö/OE/g; s/Ö/OE/g; s/ü/UE/g; s/Ü/UE/g; s/ß/SS/g' |
  tr '[:lower:]' '[:upper:]' | tr -c 'A-Z0-9_' '_' | cut -c1-32)
# The image records each file's time: one for all.
find "$made" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# xorriso talks on standard error even when all goes well: shown only when it fails.
if ! xorriso -as mkisofs -quiet -r -J -joliet-long -V "$volume" -o "$staging/image.iso" \
  "$made" 2>"$staging/xorriso.log"; then
  cat "$staging/xorriso.log" >&2
  exit 1
fi
rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive.zip" "$out.zip"
mv "$staging/image.iso" "$out.iso"
echo "$out: $(du -sh "$out" | cut -f1), $out.zip: $(du -sh "$out.zip" | cut -f1)," \
  "$out.iso: $(du -sh "$out.iso" | cut -f1)"
