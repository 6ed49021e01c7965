#!/usr/bin/env bash
# scripts/package-windows.sh as a publisher runs it, with certificates and a time-stamp server
# made here with openssl:
# - the recipient's folder carries pixaro.exe and no check, the kit pixaro-check.exe and its
#   LIESMICH.txt, and both programs' manifests declare long paths;
# - unsigned, the zip is the same on every run;
# - signed, every program and library carries a SHA-256 signature osslsigncode accepts, the
#   folder is the unsigned one with only the signatures added, and it too is the same on every
#   run, whether the password comes from PIXARO_SIGN_PASSWORD or a file; the kit is signed
#   alike, time-stamped where a server is named; without one the script says so;
# - a wrong password, a missing one and an expired certificate each stop it with their message,
#   and no folder or zip is written.
# The signed folder is left at SIGNED for the Wine test that starts it (test_wine_signed).
# Usage: package_windows.sh SOURCE_DIR SIGNED
# Exits 77 saying why when there is no Windows toolchain.
set -euo pipefail
source_dir=$1
signed=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
stamper=
trap '[ -z "$stamper" ] || kill "$stamper"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
script=$source_dir/scripts/package-windows.sh
package() { bash "$script" "$@"; }

# The first run builds, or says there is nothing to build with.
status=0
package "$work/unsigned" >"$work/log" 2>&1 || status=$?
[ "$status" -ne 77 ] || { tail -n 1 "$work/log"; exit 77; }
[ "$status" -eq 0 ] || fail "the unsigned folder was not made: $(cat "$work/log")"
[ -f "$work/unsigned/pixaro.exe" ] && [ ! -e "$work/unsigned/pixaro-check.exe" ] ||
  fail "the recipient's folder is not pixaro.exe without the check"
mv "$work/unsigned.zip" "$work/first.zip"
package "$work/unsigned" >/dev/null 2>&1
cmp -s "$work/first.zip" "$work/unsigned.zip" || fail "the unsigned zip differs between runs"

# A self-signed code-signing certificate valid today, one that expired, both with a password.
export PIXARO_SIGN_PASSWORD="Geheimnis für Győr"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/certificate.pem" \
  -days 30 -subj "/CN=Testverlag Müller" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" \
  -out "$work/publisher.pfx" -passout env:PIXARO_SIGN_PASSWORD
cat >"$work/ca.cnf" <<EOF
[ca]
default_ca = own
[own]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = any
x509_extensions = code
[any]
commonName = supplied
[code]
extendedKeyUsage = codeSigning
EOF
touch "$work/index.txt"
echo 01 >"$work/serial"
openssl req -new -newkey rsa:2048 -nodes -keyout "$work/old-key.pem" -out "$work/old.csr" \
  -subj "/CN=Testverlag Alt" 2>/dev/null
openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$work/old-key.pem" \
  -in "$work/old.csr" -out "$work/old.pem" -startdate 20200101000000Z -enddate 20210101000000Z \
  2>/dev/null
openssl pkcs12 -export -inkey "$work/old-key.pem" -in "$work/old.pem" -out "$work/expired.pfx" \
  -passout env:PIXARO_SIGN_PASSWORD

verify_folder() { # FOLDER [TSA_CERTIFICATE]: every program and library signed, SHA-256
  local folder=$1 count=0 file verified
  while IFS= read -r -d '' file; do
    verified=$(osslsigncode verify -CAfile "$work/certificate.pem" \
      ${2:+-TSA-CAfile "$2"} -in "$file" 2>&1) || fail "$file: $verified"
    grep -q 'Message digest algorithm *: SHA256' <<<"$verified" || fail "$file: not SHA-256"
    [ -z "${2:-}" ] || grep -q 'Timestamp Server Signature verification: ok' <<<"$verified" ||
      fail "$file has no time stamp: $verified"
    count=$((count + 1))
  done < <(find "$folder" \( -name '*.exe' -o -name '*.dll' \) -print0)
  [ "$count" -ge 10 ] || fail "only $count signed files in $folder"
}

# The script run with OPTIONS... for the folder "refused" must stop with MESSAGE and write
# nothing, not even its staging folder.
expect_refusal() {
  local message=$1 status=0
  shift
  "$@" "$work/refused" >"$work/log" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "$message: exit status $status"
  grep -q "$message" "$work/log" || fail "no \"$message\": $(cat "$work/log")"
  [ -z "$(find "$work" -maxdepth 1 -name '*refused*')" ] || fail "$message: something was written"
}
expect_refusal "the password does not open" \
  env PIXARO_SIGN_PASSWORD=falsch bash "$script" --sign "$work/publisher.pfx"
expect_refusal "expired on" bash "$script" --sign "$work/expired.pfx"
expect_refusal "no password for" \
  env -u PIXARO_SIGN_PASSWORD bash "$script" --sign "$work/publisher.pfx"

# Signed, the password from the environment, no time-stamp server.
rm -rf "$signed" "$signed.zip"
package --sign "$work/publisher.pfx" "$signed" >"$work/log" 2>&1 || fail "not signed: $(cat "$work/log")"
grep -q 'no time-stamp server' "$work/log" || fail "no word of the missing time stamps"
verify_folder "$signed"
python3 "$here/pe_files.py" same-but-signatures "$work/unsigned" "$signed"
python3 "$here/pe_files.py" long-paths "$signed/pixaro.exe"

# The same again, the password from a file with a Windows line end: the same zip.
printf '%s\r\n' "$PIXARO_SIGN_PASSWORD" >"$work/password"
mv "$signed.zip" "$work/signed-first.zip"
env -u PIXARO_SIGN_PASSWORD bash "$script" --sign "$work/publisher.pfx" \
  --password-file "$work/password" "$signed" >"$work/log" 2>&1 ||
  fail "not signed with the password file: $(cat "$work/log")"
cmp -s "$work/signed-first.zip" "$signed.zip" || fail "the signed zip differs between runs"

# The kit, signed and time-stamped by a server of our own.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/tsa-key.pem" -out "$work/tsa.pem" \
  -days 30 -subj "/CN=Testzeitstempel" -addext "extendedKeyUsage=critical,timeStamping" 2>/dev/null
echo 01 >"$work/tsa-serial"
cat >"$work/tsa.cnf" <<EOF
[tsa]
default_tsa = own
[own]
serial = $work/tsa-serial
signer_cert = $work/tsa.pem
signer_key = $work/tsa-key.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
EOF
python3 "$here/time_stamp_server.py" "$work/tsa.cnf" >"$work/port" &
stamper=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
PIXARO_SIGN_TIMESTAMP=http://127.0.0.1:$(cat "$work/port")/ \
  package --sign "$work/publisher.pfx" --publisher "$work/kit" >"$work/log" 2>&1 ||
  fail "the kit was not signed: $(cat "$work/log")"
grep -q 'time stamps from http://127.0.0.1' "$work/log" || fail "no word of the time stamps"
[ -f "$work/kit/pixaro-check.exe" ] && [ -f "$work/kit/LIESMICH.txt" ] &&
  [ ! -e "$work/kit/pixaro.exe" ] || fail "the kit is not pixaro-check.exe with LIESMICH.txt"
grep -q 'Einen Kontaktbogen machen' "$work/kit/LIESMICH.txt" || fail "LIESMICH.txt says nothing of the sheet"
verify_folder "$work/kit" "$work/tsa.pem"
python3 "$here/pe_files.py" long-paths "$work/kit/pixaro-check.exe"

echo "unsigned $(du -sh "$work/unsigned" | cut -f1) (zip $(du -sh "$work/first.zip" | cut -f1))," \
  "signed $(du -sh "$signed" | cut -f1) (zip $(du -sh "$signed.zip" | cut -f1))," \
  "kit $(du -sh "$work/kit" | cut -f1) (zip $(du -sh "$work/kit.zip" | cut -f1))"
