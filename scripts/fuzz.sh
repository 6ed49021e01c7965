#!/usr/bin/env bash
# Fuzz runs longer than CI's minute per target:
#   bash scripts/fuzz.sh [--minutes N] [TARGET...]     (30 minutes each, every target by default)
# Builds the fuzz preset where needed, then fuzzes each target in turn with the seeds and the
# dictionary its CTest run uses, starting also from what earlier runs kept. New inputs are
# merged into the local corpus build-fuzz/corpus-<target>; crashes, leaks, timeouts and
# out-of-memory inputs land in build-fuzz/findings-<target>. Prints runs, coverage and
# findings per target, and exits non-zero when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,3p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

minutes=30
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) [ $# -ge 2 ] || usage; minutes=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || usage
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_jpeg fuzz_gif fuzz_bmp fuzz_metafile)

bash scripts/build.sh fuzz "${targets[@]}" fuzz_metafile_seeds
build=build-fuzz

# Large inputs cost most per run and spend it on what the seeds already reach: a long run
# mutates their first pages only. Metafiles play records the seeds hold; a JPEG's markers come
# first and the rest is entropy-coded data (16 KB lost a little coverage, 64 KB next to none).
max_len() {
  case $1 in
    fuzz_jpeg) echo -max_len=65536 ;;
    fuzz_metafile) echo -max_len=8192 ;;
  esac
}

# What CI runs for the target, one item a line: ENV its environment, BIN the program, OPT its
# options and SEED its seed folders (not its work folder, nor its time limit).
ctest_command() {
  ctest --test-dir "$build" -R "^$1\$" --show-only=json-v1 | python3 -c '
import json, sys
test = json.load(sys.stdin)["tests"][0]
for p in test.get("properties", []):
    if p["name"] == "ENVIRONMENT":
        for e in p["value"]:
            print("ENV", e)
command = test["command"]
print("BIN", command[0])
for a in command[1:]:
    if a.startswith("-max_total_time=") or a.endswith("-corpus"):
        continue
    print("OPT" if a.startswith("-") else "SEED", a)'
}

summary=()
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus-$target
  findings=$build/findings-$target
  run=$build/run-$target
  log=$build/fuzz-$target.log
  rm -rf "$run"
  mkdir -p "$corpus" "$findings" "$run"
  environment=()
  program=
  options=()
  seeds=()
  while read -r kind value; do
    case $kind in
      ENV) environment+=("$value") ;;
      BIN) program=$value ;;
      OPT) options+=("$value") ;;
      SEED) seeds+=("$value") ;;
    esac
  done < <(ctest_command "$target")
  [ -n "$program" ] || { echo "$target: no such fuzz test" >&2; exit 2; }
  before=$(find "$findings" -type f | wc -l)

  echo "== $target: $minutes minutes, log in $log"
  # New inputs go to the first folder, the run's own; the corpus and the seeds are only read.
  set +e
  env "${environment[@]}" "$program" -max_total_time=$((minutes * 60)) \
    -artifact_prefix="$findings/" $(max_len "$target") "${options[@]}" "$run" "$corpus" \
    "${seeds[@]}" >"$log" 2>&1
  code=$?
  set -e
  # Keep only what adds coverage to the corpus.
  env "${environment[@]}" "$program" -merge=1 -rss_limit_mb=4096 $(max_len "$target") \
    "$corpus" "$run" >"$build/merge-$target.log" 2>&1 || true
  rm -rf "$run"

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  found=$(($(find "$findings" -type f | wc -l) - before))
  [ "$code" -eq 0 ] && [ "$found" -eq 0 ] || status=1
  summary+=("$(printf '%-14s %10s runs %6s/s  %-22s corpus %5s  findings %s%s' "$target" \
    "${runs:-?}" "${rate:-?}" "${coverage:-cov: ?}" "$(find "$corpus" -type f | wc -l)" "$found" \
    "$([ "$code" -eq 0 ] || echo " (exit $code, see $log)")")")
done

echo
printf '%s\n' "${summary[@]}"
exit $status
