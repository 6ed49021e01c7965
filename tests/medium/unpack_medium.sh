#!/usr/bin/env bash
# Packs CONTENT (without its splash) into the medium WORK/Katalog and unpacks its disc image into UNPACKED as a
# recipient's system reads it (Rock Ridge, through xorriso: no mount needed), for the tests
# that run the programs from it. An earlier run's folders go first.
# Usage: unpack_medium.sh WORK CONTENT UNPACKED   (PIXARO_BUILD_DIR names the build)
set -euo pipefail
work=$1
content=$2
unpacked=$3
# The image's files are read-only once unpacked.
[ ! -e "$unpacked" ] || chmod -R u+w "$unpacked"
rm -rf "$work" "$unpacked"
mkdir -p "$work/content"
# Without its splash, as the programs' own tests run them: none waits out its three seconds.
(cd "$content" && find . -mindepth 1 -maxdepth 1 ! -iname 'Splash.*' ! -name pixaro \
  -exec cp -R -t "$work/content" {} +)
bash "$(dirname "$0")/../../scripts/package-medium.sh" "$work/Katalog" "$work/content"
xorriso -osirrox on -indev "$work/Katalog.iso" -extract / "$unpacked" 2>"$work/xorriso.log" ||
  { cat "$work/xorriso.log" >&2; exit 1; }
