#!/usr/bin/env bash
# Installs what is missing, then configures and builds one preset of CMakePresets.json:
#   bash scripts/build.sh release|asan|fuzz [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
bash scripts/deps.sh
cmake --preset "$preset" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
