# The private runtime of a Windows program folder; sourced by make_folder.sh and make_kit.sh.
#
# The libraries form a private assembly: a program's manifest names pixaro-runtime-windows, and
# Windows looks for it in the folder of that name beside the program before anywhere else, so
# the libraries need not lie beside the program. Plugins and the rest are found by the program
# itself (package/PrivateRuntime.cpp).
windows_package=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
host=x86_64-w64-mingw32
runtime_name=pixaro-runtime-windows

# shellcheck source=package/folder-steps.sh
. "$windows_package/../folder-steps.sh"

# The libraries a program or library imports, by name.
imports() { $host-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# Where a library that is not part of Windows lies: among Qt's and the picture libraries' (the
# folder named), the cross compiler's, or mingw-w64's own; nothing for a library of Windows.
find_library() {
  local folder
  for folder in "$2/bin" "$(dirname "$($host-g++-posix -print-file-name=libstdc++-6.dll)")" \
    "/usr/$host/lib"; do
    [ -f "$folder/$1" ] && { echo "$folder/$1"; return 0; }
  done
  return 1
}

# The Debian package that lends a file its licence text. Files of the toolchain come from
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

# Installs PROGRAM as OUT/NAME, without its debug symbols.
install_program() {
  local program=$1 out=$2 name=$3
  install -m 644 "$program" "$out/$name"
  $host-strip --strip-unneeded "$out/$name"
}

# Fills OUT/pixaro-runtime-windows for the programs at the top of OUT: the Qt plugins of
# PLUGINS (a list under Qt's plugin folder QT), the files of package/contents.list of each
# KIND given (font, translation), every library they import that is not part of Windows, the
# assembly's manifest and the licence texts of all of it.
add_runtime() {
  local out=$1 qt=$2 plugins=$3
  shift 3
  local kinds=" $* " runtime=$out/$runtime_name
  local shipped=() # files of the build machine copied in, for their licences
  mkdir -p "$runtime"/{plugins,licences}

  local plugin
  while read -r plugin; do
    mkdir -p "$runtime/plugins/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$runtime/plugins/$plugin"
    shipped+=("$qt/plugins/$plugin")
  done < <(entries "$plugins")

  # The fonts and translations of the Linux folder.
  local kind pattern file family
  while read -r kind pattern; do
    [[ $kinds == *" $kind "* ]] || continue
    mkdir -p "$runtime/${kind}s"
    for file in $pattern; do
      [ -f "$file" ] || { echo "no $kind $pattern" >&2; exit 1; }
      cp "$file" "$runtime/${kind}s/"
      shipped+=("$file")
      # A program adds a font only where the system lacks its family (PrivateRuntime.cpp).
      if [ "$kind" = font ]; then
        family=$(fc-scan --format '%{family[0]}\n' "$file" | head -n 1)
        printf '%s\t%s\n' "$(basename "$file")" "$family" >>"$runtime/fonts/families.tsv"
      fi
    done
  done < <(entries "$windows_package/../contents.list")

  # Every library the programs and plugins import that is not part of Windows, and what those
  # import in turn.
  local pending=("$out"/*.exe "$runtime"/plugins/*/*.dll) binary name path
  while [ ${#pending[@]} -gt 0 ]; do
    binary=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r name; do
      [ -f "$runtime/$name" ] && continue
      path=$(find_library "$name" "$qt") || continue # a library of Windows itself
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
    local library
    for library in "$runtime"/*.dll; do
      echo "  <file name=\"$(basename "$library")\"/>"
    done
    echo '</assembly>'
  } >"$runtime/$runtime_name.manifest"

  # Each Debian package that lent a file lends its licence text.
  local package
  for file in "${shipped[@]}"; do licence_package "$file"; done | sort -u |
    while read -r package; do
      cp "/usr/share/doc/$package/copyright" "$runtime/licences/$package.txt"
    done
}
