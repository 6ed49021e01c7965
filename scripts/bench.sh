#!/usr/bin/env bash
# Builds and runs every benchmark. Each prints its figures as ratios against a baseline
# measured in the same run, and exits non-zero when a target is missed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release || exit 1
status=0
for bench in $(find build/bench -type f -executable -name 'bench_*' | sort); do
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" || status=1
done
exit $status
