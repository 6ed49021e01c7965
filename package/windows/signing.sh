# Authenticode signing of a Windows folder with a code-signing certificate; sourced by
# scripts/package-windows.sh. The certificate's password is read from PIXARO_SIGN_PASSWORD
# (exported) and handed to openssl and osslsigncode through the environment and a pipe, never
# on a command line, where every user of the machine could read it.

# The password-protected certificate's first certificate, the signer's, in PEM; fails when the
# password does not open it. Certificates exported by older Windows use ciphers OpenSSL 3 keeps
# in its legacy provider.
signer_certificate() {
  openssl pkcs12 -in "$1" -passin env:PIXARO_SIGN_PASSWORD -clcerts -nokeys 2>/dev/null ||
    openssl pkcs12 -legacy -in "$1" -passin env:PIXARO_SIGN_PASSWORD -clcerts -nokeys 2>/dev/null
}

has_private_key() {
  { openssl pkcs12 -in "$1" -passin env:PIXARO_SIGN_PASSWORD -nocerts -nodes 2>/dev/null ||
    openssl pkcs12 -legacy -in "$1" -passin env:PIXARO_SIGN_PASSWORD -nocerts -nodes 2>/dev/null
  } | grep -q 'PRIVATE KEY'
}

signing_refused() {
  echo "not signing: $*; nothing was written" >&2
  exit 1
}

# Stops, before anything is written, unless CERT can sign now: the password opens it, it holds
# the private key, it is valid today and meant for code signing. Says with what it signs and
# whether the signatures are time-stamped.
check_signing() {
  local pfx=$1 certificate subject from until usage
  [ -f "$pfx" ] || signing_refused "there is no certificate $pfx"
  certificate=$(signer_certificate "$pfx") ||
    signing_refused "the password does not open $pfx (or it is no PKCS#12 file)"
  has_private_key "$pfx" || signing_refused "$pfx holds no private key"
  subject=$(openssl x509 -noout -subject -nameopt RFC2253,-esc_msb <<<"$certificate" |
    sed 's/^subject=//')
  from=$(openssl x509 -noout -startdate <<<"$certificate" | cut -d= -f2)
  until=$(openssl x509 -noout -enddate <<<"$certificate" | cut -d= -f2)
  openssl x509 -noout -checkend 0 <<<"$certificate" >/dev/null ||
    signing_refused "the certificate of $subject expired on $until"
  [ "$(date -d "$from" +%s)" -le "$(date +%s)" ] ||
    signing_refused "the certificate of $subject is valid only from $from"
  usage=$(openssl x509 -noout -ext extendedKeyUsage <<<"$certificate" 2>/dev/null || true)
  [ -z "$usage" ] || grep -q 'Code Signing' <<<"$usage" ||
    signing_refused "the certificate of $subject is not meant for code signing"
  echo "signing with the certificate of $subject, valid until $until"
  if [ -n "${PIXARO_SIGN_TIMESTAMP:-}" ]; then
    echo "time stamps from $PIXARO_SIGN_TIMESTAMP: the signatures stay valid after $until"
  else
    echo "no time-stamp server (PIXARO_SIGN_TIMESTAMP is not set): Windows takes the" \
      "signatures as valid only until the certificate expires on $until"
  fi
}

# Signs every program at the top of FOLDER and every library of its runtime in place, with
# SHA-256 and the signing time SOURCE_DATE_EPOCH, so that the same folder signed again is the
# same byte for byte (a time stamp, when asked for, differs by its nature).
sign_folder() {
  local folder=$1 pfx=$2 file
  local stamp=()
  [ -z "${PIXARO_SIGN_TIMESTAMP:-}" ] || stamp=(-ts "$PIXARO_SIGN_TIMESTAMP")
  while IFS= read -r -d '' file; do
    osslsigncode sign -pkcs12 "$pfx" -readpass <(printf '%s' "$PIXARO_SIGN_PASSWORD") \
      -h sha256 -time "$SOURCE_DATE_EPOCH" "${stamp[@]}" -in "$file" -out "$file.signed" \
      >/dev/null || { echo "cannot sign $file" >&2; return 1; }
    mv "$file.signed" "$file"
  done < <(find "$folder" -maxdepth 1 -name '*.exe' -print0 | sort -z
    find "$folder/pixaro-runtime-windows" -name '*.dll' -print0 | sort -z)
}
