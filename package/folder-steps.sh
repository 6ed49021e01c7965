# Steps shared by the Linux and the Windows folder scripts; sourced, not run.

# Lines of a list without comments and blank lines.
entries() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$1"; }

# Stops unless OUT is absent, empty or an earlier catalogue folder, one with its runtime folder.
refuse_foreign_folder() {
  local out=$1 runtime=$2
  if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -d "$runtime" ]; then
    echo "$out exists and is no catalogue folder; not replacing it" >&2
    exit 1
  fi
}

# Makes OUT an empty catalogue folder with its runtime folder. An OUT that holds anything but
# an earlier catalogue folder is left alone.
start_folder() {
  local out=$1 runtime=$2
  refuse_foreign_folder "$out" "$runtime"
  rm -rf "$out"
  mkdir -p "$runtime"
}

# Copies a content folder's files beside the program, leaving out the names given (the program
# and its runtime, should the content folder hold an earlier build).
copy_content() {
  local content=$1 out=$2
  shift 2
  local skip=() name
  for name in "$@"; do skip+=(! -name "$name"); done
  (cd "$content" && find . -mindepth 1 -maxdepth 1 "${skip[@]}" \
    -exec cp -R --preserve=timestamps -t "$out" {} +)
}
