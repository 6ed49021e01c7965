#!/usr/bin/env bash
# Makes a catalogue folder that runs as it is on Windows: pixaro.exe at its top and its private
# runtime (libraries, Qt plugins, fonts, translations, licence texts) in the one folder
# pixaro-runtime-windows beside it.
# Usage: make_folder.sh PROGRAM QT OUT [CONTENT]
#   PROGRAM  the cross-built pixaro.exe
#   QT       the prefix of Qt and the picture libraries for Windows
#   OUT      the folder to make; an earlier folder made here is replaced
#   CONTENT  a content folder whose files are copied in as well (its own program is not)
#
# The libraries form a private assembly: pixaro.exe's manifest names pixaro-runtime-windows, and
# Windows looks for it in the folder of that name beside the program before anywhere else, so
# the libraries need not lie beside pixaro.exe. Plugins and the rest are found by the program
# itself (package/PrivateRuntime.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
qt=$2
out=$3
content=${4:-}
host=x86_64-w64-mingw32
runtime_name=pixaro-runtime-windows
runtime=$out/$runtime_name

# shellcheck source=package/folder-steps.sh
. "$here/../folder-steps.sh"

start_folder "$out" "$runtime"
mkdir -p "$runtime"/{plugins,fonts,translations,licences}

install -m 644 "$program" "$out/pixaro.exe"
$host-strip --strip-unneeded "$out/pixaro.exe"
shipped=() # files of the build machine copied in, for their licences

while read -r plugin; do
  mkdir -p "$runtime/plugins/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$runtime/plugins/$plugin"
  shipped+=("$qt/plugins/$plugin")
done < <(entries "$here/plugins.list")

# The fonts and translations of the Linux folder (package/contents.list).
while read -r kind pattern; do
  [ "$kind" = font ] || [ "$kind" = translation ] || continue
  for file in $pattern; do
    [ -f "$file" ] || { echo "no $kind $pattern" >&2; exit 1; }
    cp "$file" "$runtime/${kind}s/"
    shipped+=("$file")
    # The program adds a font only where the system lacks its family (PrivateRuntime.cpp).
    if [ "$kind" = font ]; then
      family=$(fc-scan --format '%{family[0]}\n' "$file" | head -n 1)
      printf '%s\t%s\n' "$(basename "$file")" "$family" >>"$runtime/fonts/families.tsv"
    fi
  done
done < <(entries "$here/../contents.list")

# Every library the program and its plugins import that is not part of Windows, found among
# Qt's, the picture libraries' and the cross compiler's, and what those import in turn.
search=("$qt/bin" "$(dirname "$($host-g++-posix -print-file-name=libstdc++-6.dll)")"
  "/usr/$host/lib")
imports() { $host-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
find_library() {
  local folder
  for folder in "${search[@]}"; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return 0; }
  done
  return 1
}
pending=("$out/pixaro.exe" "$runtime"/plugins/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r name; do
    [ -f "$runtime/$name" ] && continue
    path=$(find_library "$name") || continue # a library of Windows itself
    cp "$path" "$runtime/$name"
    shipped+=("$(readlink -f "$path")")
    pending+=("$runtime/$name")
  done < <(imports "$binary")
done

# Debug symbols are no use to a recipient: a third of the size.
for binary in "$runtime"/*.dll "$runtime"/plugins/*/*.dll; do
  $host-strip --strip-unneeded "$binary"
done

# The assembly's manifest lists its libraries.
{
  echo '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
  echo '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">'
  echo "  <assemblyIdentity type=\"win32\" name=\"$runtime_name\" version=\"1.0.0.0\" processorArchitecture=\"amd64\"/>"
  for library in "$runtime"/*.dll; do
    echo "  <file name=\"$(basename "$library")\"/>"
  done
  echo '</assembly>'
} >"$runtime/$runtime_name.manifest"

# Each Debian package that lent a file lends its licence text. Files of the toolchain come from
# Debian source packages whose Linux builds are installed here: their texts are the same.
licence_package() {
  case $(basename "$1") in
    Qt6*.dll | q*.dll) echo libqt6core6 ;;
    libjpeg-62.dll) echo libjpeg62-turbo ;;
    libgif-7.dll) echo libgif7 ;;
    liblcms2-2.dll) echo liblcms2-2 ;;
    *) dpkg-query -S "$1" 2>/dev/null | cut -d: -f1 | tr ', ' '\n\n' | sed '/^$/d' ;;
  esac
}
for file in "${shipped[@]}"; do licence_package "$file"; done | sort -u | while read -r package; do
  cp "/usr/share/doc/$package/copyright" "$runtime/licences/$package.txt"
done

[ -z "$content" ] || copy_content "$content" "$out" pixaro pixaro.exe "$runtime_name"
