#!/usr/bin/env bash
# scripts/package.sh as a publisher runs it on a content folder made here: with an error in
# it nothing is packed and the check's report comes out; --force packs it anyway.
# Usage: package_checks.sh SOURCE_DIR BUILD_DIR MAKE_DEMO
set -euo pipefail
source_dir=$1
export PIXARO_BUILD_DIR=$2
make_demo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$make_demo" "$work/content" >/dev/null
size=$(stat -c %s "$work/content/Bilder/5.JPG")
head -c $((size / 2)) "$work/content/Bilder/5.JPG" >"$work/cut" && mv "$work/cut" "$work/content/Bilder/5.JPG"
mkdir "$work/out"

status=0
bash "$source_dir/scripts/package.sh" "$work/out/catalogue" "$work/content" >"$work/report" ||
  status=$?
[ "$status" -eq 1 ] || fail "a folder with an error was packed (exit status $status)"
grep -q '^  error   truncated       Bilder/5.JPG: ' "$work/report" ||
  fail "no report of the error on standard output: $(cat "$work/report")"
grep -q "^Catalogue folder $work/out/catalogue/$" "$work/report" || fail "the report names another folder"
[ -z "$(ls -A "$work/out")" ] || fail "left behind: $(ls -A "$work/out")"

bash "$source_dir/scripts/package.sh" --force "$work/out/catalogue" "$work/content" >"$work/report" ||
  fail "--force did not pack"
[ -x "$work/out/catalogue/pixaro" ] && [ -f "$work/out/catalogue/Bilder/5.JPG" ] ||
  fail "the packed folder lacks the program or the content"
[ -f "$work/out/catalogue.tar.gz" ] || fail "no archive"
echo "package.sh refuses a folder with errors and packs it with --force"
