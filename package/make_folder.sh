#!/usr/bin/env bash
# Makes a catalogue folder that runs as it is on a desktop without Qt: the program at its top
# and its private runtime (libraries, Qt plugins, fonts, licence texts) in one folder beside it.
# Usage: make_folder.sh PROGRAM OUT [CONTENT]
#   PROGRAM  the built pixaro executable
#   OUT      the folder to make; an earlier folder made here is replaced
#   CONTENT  a content folder whose files are copied in as well (its own program is not)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
out=$2
content=${3:-}

# The program looks for this folder beside itself (package/PrivateRuntime.cpp).
runtime_name=pixaro-runtime
runtime=$out/$runtime_name
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)

# shellcheck source=package/folder-steps.sh
. "$here/folder-steps.sh"

start_folder "$out" "$runtime"
mkdir -p "$runtime"/{lib,plugins,fonts,licences}

install -m 755 "$program" "$out/pixaro"
strip --strip-unneeded "$out/pixaro"
shipped=()  # files of the build machine copied in, for their licences

while read -r kind pattern; do
  case $kind in
    plugin)
      for file in "$qt_plugins"/$pattern; do
        [ -f "$file" ] || { echo "no plugin $pattern in $qt_plugins" >&2; exit 1; }
        sub=$(dirname "${file#"$qt_plugins"/}")
        mkdir -p "$runtime/plugins/$sub"
        cp "$file" "$runtime/plugins/$sub/"
        shipped+=("$file")
      done ;;
    font | translation)
      folder=$runtime/${kind}s
      for file in $pattern; do
        [ -f "$file" ] || { echo "no $kind $pattern" >&2; exit 1; }
        mkdir -p "$folder"
        cp "$file" "$folder/"
        shipped+=("$file")
        # The program adds a font only where the system lacks its family (PrivateRuntime.cpp).
        if [ "$kind" = font ]; then
          family=$(fc-scan --format '%{family[0]}\n' "$file" | head -n 1)
          printf '%s\t%s\n' "$(basename "$file")" "$family" >>"$folder/families.tsv"
        fi
      done ;;
    *) echo "unknown kind '$kind' in contents.list" >&2; exit 1 ;;
  esac
done < <(entries "$here/contents.list")

# Every library the program and its plugins need, by the name they ask for, except those left
# to the system.
mapfile -t system_patterns < <(entries "$here/system-libraries.list")
left_to_system() {
  local pattern
  for pattern in "${system_patterns[@]}"; do
    # shellcheck disable=SC2053 # the pattern is meant to match
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}
mapfile -t binaries < <(find "$out/pixaro" "$runtime/plugins" -type f)
while read -r name path; do
  left_to_system "$name" && continue
  cp -L "$path" "$runtime/lib/$name"
  shipped+=("$(readlink -f "$path")")
done < <(ldd "${binaries[@]}" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' | sort -u)
if ldd "${binaries[@]}" | grep -q "not found"; then
  echo "a library the program needs is not installed" >&2
  exit 1
fi

# Run paths relative to each file's own place: the runtime's libraries win over the system's,
# also over LD_LIBRARY_PATH, which DT_RPATH (unlike DT_RUNPATH) takes precedence over.
patchelf --force-rpath --set-rpath "\$ORIGIN/$runtime_name/lib" "$out/pixaro"
for library in "$runtime"/lib/*; do
  patchelf --force-rpath --set-rpath '$ORIGIN' "$library"
done
for plugin in "$runtime"/plugins/*/*; do
  patchelf --force-rpath --set-rpath '$ORIGIN/../../lib' "$plugin"
done

# Each Debian package that lent a file lends its licence text.
# Older packages name their libraries under /lib, which the /usr merge made /usr/lib.
candidates=()
for file in "${shipped[@]}"; do candidates+=("$file" "${file#/usr}"); done
{ dpkg-query -S "${candidates[@]}" 2>/dev/null || true; } | cut -d: -f1 | tr ', ' '\n\n' |
  sed '/^$/d' | sort -u | while read -r package; do
    cp "/usr/share/doc/$package/copyright" "$runtime/licences/$package.txt"
  done

[ -z "$content" ] || copy_content "$content" "$out" pixaro "$runtime_name"
