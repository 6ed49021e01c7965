#!/usr/bin/env bash
# Makes a catalogue folder for Windows to hand out: pixaro.exe at the top of OUT, its private
# runtime in OUT/pixaro-runtime-windows, and, when CONTENT is given, that content folder's files;
# then the reproducible archive OUT.zip beside OUT.
#   --publisher  makes the publisher's kit in OUT instead: pixaro-check.exe, its runtime and a
#                German LIESMICH.txt (the recipient's folder never carries the check)
#   --sign CERT  signs the programs and every library of the runtime with the code-signing
#                certificate CERT (a password-protected .pfx or .p12) before OUT is written.
#                Its password comes from PIXARO_SIGN_PASSWORD or the first line of the file
#                given with --password-file, never from the command line; time stamps from the
#                server PIXARO_SIGN_TIMESTAMP names, when it names one.
# Both are made beside OUT first and take their places only when whole: a certificate that
# cannot sign, or any other failure, leaves them as they were. An OUT that holds anything but
# an earlier Windows folder is left alone.
# Usage: bash scripts/package-windows.sh [--sign CERT [--password-file FILE]] OUT [CONTENT]
#        bash scripts/package-windows.sh [--sign CERT [--password-file FILE]] --publisher OUT
# Needs the Windows toolchain (scripts/windows/locate-toolchain.sh); exits 77 saying why when
# there is none.
set -euo pipefail
usage="usage: bash scripts/package-windows.sh [--sign CERT [--password-file FILE]] OUT [CONTENT]
       bash scripts/package-windows.sh [--sign CERT [--password-file FILE]] --publisher OUT"
refuse() {
  echo "$usage" >&2
  exit 2
}
publisher=false
certificate=
password_file=
while [ $# -gt 0 ]; do
  case $1 in
    --publisher) publisher=true ;;
    --sign) [ $# -ge 2 ] || refuse; certificate=$(realpath -m "$2"); shift ;;
    --password-file) [ $# -ge 2 ] || refuse; password_file=$2; shift ;;
    --*) refuse ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 1 ] && [ $# -le 2 ] || refuse
! $publisher || [ $# -eq 1 ] || refuse
[ -z "$password_file" ] || [ -n "$certificate" ] || refuse
out=$(realpath -m "$1")
content=${2:+$(realpath -e "$2")}
cd "$(dirname "$0")/.."
root=$PWD
# shellcheck source=package/folder-steps.sh
. package/folder-steps.sh
refuse_foreign_folder "$out" "$out/pixaro-runtime-windows"

if [ -n "$certificate" ]; then
  if [ -n "$password_file" ]; then
    [ -r "$password_file" ] || { echo "cannot read the password file $password_file" >&2; exit 1; }
    PIXARO_SIGN_PASSWORD=$(head -n 1 "$password_file" | tr -d '\r')
  elif [ -z "${PIXARO_SIGN_PASSWORD+set}" ]; then
    echo "no password for $certificate: set PIXARO_SIGN_PASSWORD or give --password-file FILE" >&2
    exit 1
  fi
  export PIXARO_SIGN_PASSWORD
  # shellcheck source=package/windows/signing.sh
  . package/windows/signing.sh
  check_signing "$certificate"
fi

bash scripts/windows/build.sh
# shellcheck source=scripts/windows/locate-toolchain.sh
. scripts/windows/locate-toolchain.sh
# Everything stamped with the time of the last commit: the libraries' headers (binutils reads
# this variable when it strips them), the signatures and the archive's entries.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH

# Made beside OUT under a name of its own, so that neither OUT nor OUT.zip is ever half-written.
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$(dirname "$out")/.$(basename "$out").XXXXXX")
trap 'rm -rf "$staging"' EXIT
made=$staging/$(basename "$out")
if $publisher; then
  bash package/windows/make_kit.sh build-windows/check/pixaro-check.exe \
    "$PIXARO_WINDOWS_QT/install" "$made"
else
  bash package/windows/make_folder.sh build-windows/ui/pixaro.exe "$PIXARO_WINDOWS_QT/install" \
    "$made" "$content"
fi
[ -z "$certificate" ] || sign_folder "$made" "$certificate"
python3 package/make_zip.py "$made" "$staging/archive.zip" "$SOURCE_DATE_EPOCH"

rm -rf "$out"
mv "$made" "$out"
mv "$staging/archive.zip" "$out.zip"
echo "$out: $(du -sh "$out" | cut -f1), $out.zip: $(du -sh "$out.zip" | cut -f1)"
