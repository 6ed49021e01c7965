#!/usr/bin/env bash
# Makes a bare Debian root once: debootstrap's minbase variant from the archive apt already
# uses, plus only the named packages. A finished root carries a stamp naming what it holds and
# is reused; a root broken off half-way is made again from nothing.
# Usage: make_root.sh ROOT SUITE [PACKAGE...]
set -euo pipefail
root=$1
suite=$2
shift 2
wanted="$suite $*"
stamp="$root/.made-for"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then exit 0; fi

# The archive of the host's own release in apt's list of sources.
host_suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-cache policy | awk -v s="$host_suite/main" '$3 == s && $2 ~ /^https?:/ { print $2; exit }')
[ -n "$mirror" ] || { echo "no Debian archive for $host_suite in apt's sources" >&2; exit 1; }

mkdir -p "$(dirname "$root")"
rm -rf "$root" "$root.partial"
include=$(IFS=,; echo "$*")
# In a mount namespace of its own, so that nothing debootstrap mounts in the root outlives it.
unshare --mount --propagation private \
  debootstrap --variant=minbase ${include:+--include="$include"} "$suite" "$root.partial" "$mirror" \
  >"$root.log" 2>&1 || { tail -n 30 "$root.log" >&2; exit 1; }
rm -rf "$root.partial/var/cache/apt/archives/"*.deb
# A desktop's font caches are made when its fonts are installed; debootstrap leaves that to a
# later run of fontconfig, which would then write them while the program starts.
if [ -x "$root.partial/usr/bin/fc-cache" ]; then chroot "$root.partial" fc-cache -s; fi
echo "$wanted" >"$root.partial/.made-for"
mv "$root.partial" "$root"
