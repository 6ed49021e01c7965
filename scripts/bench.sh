#!/usr/bin/env bash
# Builds and runs every benchmark. Each prints its figures as ratios against a baseline
# measured in the same run, and exits non-zero when a target is missed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release || exit 1
# Print benchmarks print to a private print service with a PDF queue as the default printer,
# when it can be started (it needs root); without it they say so and measure nothing.
state=$(mktemp -d)
run=/tmp/pixaro-cups-bench-$$
fixture=tests/output/cups-fixture.sh
if [ "$(id -u)" -eq 0 ] && bash $fixture start "$state" "$run" default >/dev/null; then
  export CUPS_SERVER=$run/sock CUPS_SERVERROOT=$run/conf
  trap 'bash $fixture stop "$state" "$run"; rm -rf "$state"' EXIT
else
  rm -rf "$state"
fi
status=0
for bench in $(find build/bench -type f -executable -name 'bench_*' | sort); do
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" || status=1
done
# The web page's own figures come from a browser, driven from Node.
echo "== bench_page.mjs"
node bench/web/bench_page.mjs build || status=1
exit $status
