#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the plain build, the same tests
# under AddressSanitizer and UBSan, and a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== build (release)"
bash scripts/build.sh release
ctest --preset release -j"$jobs"

echo "== build (AddressSanitizer + UBSan)"
bash scripts/build.sh asan
ctest --preset asan -j"$jobs"

echo "== fuzzing (libFuzzer, bounded)"
bash scripts/build.sh fuzz
ctest --preset fuzz -j"$jobs"
