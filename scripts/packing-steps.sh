# Steps the packaging scripts share; sourced from the project's root, not run.

# The build whose programs are packed: the folder named in PIXARO_BUILD_DIR as it is, else
# build/ brought up to date for the targets given. Sets $build.
use_build() {
  if [ -n "${PIXARO_BUILD_DIR:-}" ]; then
    build=$(realpath -e "$PIXARO_BUILD_DIR")
  else
    bash scripts/build.sh release "$@"
    build=$PWD/build
  fi
}

# Checks the content folder with pixaro-check, its report on standard output. With errors the
# script stops with status 1, saying that OUT is not packed, unless FORCE is true.
# Usage: check_content CONTENT OUT FORCE
check_content() {
  local content=$1 out=$2 force=$3 status=0
  "$build/check/pixaro-check" "$content" || status=$?
  [ "$status" -le 1 ] || { echo "pixaro-check could not check $content" >&2; exit 1; }
  if [ "$status" -eq 1 ] && ! $force; then
    echo "$out: not packed, the check found errors (--force packs it anyway)" >&2
    exit 1
  fi
}
