#!/usr/bin/env bash
# Makes a catalogue folder to hand out: a Release program at the top of OUT, its private
# runtime beside it, and, when CONTENT is given, that content folder's files; then the
# reproducible archive OUT.tar.gz beside OUT.
# Usage: bash scripts/package.sh OUT [CONTENT]
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: bash scripts/package.sh OUT [CONTENT]" >&2; exit 2; }
out=$(realpath -m "$1")
content=${2:+$(realpath -e "$2")}
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" --target pixaro
bash package/make_folder.sh build-release/ui/pixaro "$out" "$content"

# Sorted names, one owner, and the time of the last commit for every file.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner --mode='u+rw,go=u-w' \
  --format=gnu -C "$(dirname "$out")" -cf - "$(basename "$out")" | gzip -9n >"$out.tar.gz"
echo "$out: $(du -sh "$out" | cut -f1), $out.tar.gz: $(du -sh "$out.tar.gz" | cut -f1)"
