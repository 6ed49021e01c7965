#!/usr/bin/env bash
# The packaging scripts onto a disk that fills up, first while the folder is made, then while
# its archive is written: the script fails, the earlier folder and archive stay as they were,
# and nothing of the attempt is left beside them. Each disk is a tmpfs in a mount namespace of
# this test's own; without the right to mount, the test is skipped (status 77).
# Usage: packing_full_disk.sh SOURCE_DIR BUILD_DIR MAKE_DEMO
set -euo pipefail
source_dir=$1
export PIXARO_BUILD_DIR=$2
make_demo=$3
if [ -z "${PIXARO_IN_MOUNT_NAMESPACE:-}" ]; then
  unshare --mount --propagation private true 2>/dev/null || {
    echo "mounting is not allowed here, so no disk can be filled"
    exit 77
  }
  PIXARO_IN_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'umount "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
"$make_demo" "$work/content" >/dev/null

# KiB a folder or file takes.
kib() { du -sk "$1" | cut -f1; }

# An earlier catalogue of the kind SCRIPT makes: a marker in its folder and its archive.
earlier() {
  local out=$1 archive=$2 marker_folder=$3
  mkdir -p "$out/$marker_folder"
  echo alt >"$out/$marker_folder/marker"
  echo altes Archiv >"$archive"
}

# Runs SCRIPT onto a tmpfs of SIZE KiB holding an earlier catalogue; it must fail and leave
# just that.
try_on_full_disk() {
  local script=$1 archive_suffix=$2 marker_folder=$3 size=$4 stage=$5
  mkdir -p "$work/disk"
  mount -t tmpfs -o "size=${size}k" tmpfs "$work/disk"
  local out=$work/disk/katalog
  earlier "$out" "$out$archive_suffix" "$marker_folder"
  local before
  before=$(cd "$work/disk" && find . | sort)
  if bash "$source_dir/scripts/$script" "$out" "$work/content" >"$work/log" 2>&1; then
    fail "$script on a disk full $stage reported success"
  fi
  local after
  after=$(cd "$work/disk" && find . | sort)
  [ "$after" = "$before" ] ||
    fail "$script on a disk full $stage changed: $(diff <(echo "$before") <(echo "$after") | head -n 5)"
  [ "$(cat "$out/$marker_folder/marker")" = alt ] || fail "$script replaced the earlier folder"
  [ "$(cat "$out$archive_suffix")" = "altes Archiv" ] || fail "$script replaced the earlier archive"
  umount "$work/disk"
  echo "$script: a disk full $stage leaves the earlier catalogue and nothing else"
}

# SCRIPT ARCHIVE_SUFFIX MARKER_FOLDER: packed once on a roomy disk to learn the sizes, then
# onto disks too small for the folder and for the archive beside it.
for entry in "package.sh .tar.gz pixaro-runtime" "package-web.sh .zip pixaro-web"; do
  read -r script suffix marker <<<"$entry"
  bash "$source_dir/scripts/$script" "$work/roomy" "$work/content" >/dev/null 2>&1 ||
    fail "$script did not pack on a roomy disk"
  folder_kib=$(kib "$work/roomy")
  archive_kib=$(kib "$work/roomy$suffix")
  rm -rf "$work/roomy" "$work/roomy$suffix"
  try_on_full_disk "$script" "$suffix" "$marker" $((folder_kib / 2)) "while the folder is made"
  try_on_full_disk "$script" "$suffix" "$marker" $((folder_kib + archive_kib / 2 + 64)) \
    "while the archive is written"
done
