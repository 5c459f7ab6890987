#!/usr/bin/env bash
# sign_command.sh SOURCE WORK SETUPTOOL: a Windows build signed by a signing
# command, as a hardware token or a cloud key service signs. The stand-in
# "token" is a script that holds a throwaway key and signs with osslsigncode;
# a real token keeps the key inside and is reached the same way (for
# instance osslsigncode with a PKCS#11 module). Checks that the build ran it
# for DelZip179.dll before embedding it and for Setup.exe, that both carry a
# signature by that certificate, that inspect sees both, and that a token
# which signs nothing fails the build at its verify step.
set -euo pipefail
src=$1 work=$2 setuptool=$3
rm -rf "$work"
mkdir -p "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Molvenar token stand-in" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
printf 'Tk7pq2w \n' >"$work/password.txt"

# token-sign FILE SIGNED: what the build calls; it logs each program it signs.
cat >"$work/token-sign" <<EOF
#!/usr/bin/env bash
set -euo pipefail
echo "\$(basename "\$1")" >>"$work/token.log"
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -h sha256 -n "Molvenar Setup" \
  -in "\$1" -out "\$2" >/dev/null
EOF
# A token that answers but signs nothing.
cat >"$work/token-broken" <<'EOF'
#!/usr/bin/env bash
cp "$1" "$2"
EOF
chmod +x "$work/token-sign" "$work/token-broken"

build=$work/build
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" \
  -DSETUP_TEST_BUILD=ON -DSETUP_SERVER_HOST=127.0.0.1:1 \
  -DSETUP_ARCHIVE_PASSWORD_FILE="$work/password.txt" \
  -DSETUP_SIGN_COMMAND="$work/token-sign @FILE@ @SIGNED@" \
  -DSETUP_SIGN_VERIFY_COMMAND="osslsigncode verify -CAfile $work/cert.pem -in @FILE@" >/dev/null
cmake --build "$build" -j "${SETUP_JOBS:-2}" --target Setup

echo "the token signed: $(tr '\n' ' ' <"$work/token.log")"
[ "$(cat "$work/token.log")" = "$(printf 'DelZip179.dll\nSetup.exe')" ] ||
  { echo "the token did not sign DelZip179.dll and then Setup.exe, each once" >&2; exit 1; }
bash "$src/tests/win/release/check-signatures" "$work/cert.pem" "$build/bin/Setup.exe" "$build/bin/DelZip179.dll"
shown=$("$setuptool" inspect "$build/bin/Setup.exe")
echo "$shown"
grep -Eq '^  signed by the build: +on$' <<<"$shown" &&
  grep -Eq '^  signature: +present' <<<"$shown" &&
  grep -Eq '^  engine signature: +present' <<<"$shown" ||
  { echo "inspect does not show both programs signed" >&2; exit 1; }

# A token that signs nothing: the verify step stops the build.
cmake "$build" -DSETUP_SIGN_COMMAND="$work/token-broken @FILE@ @SIGNED@" >/dev/null
if out=$(cmake --build "$build" -j "${SETUP_JOBS:-2}" --target Setup 2>&1); then
  echo "the build passed a program its token did not sign" >&2
  exit 1
fi
# Stopped by the check of the library's signature, not by anything else.
grep -q "FAILED: bin/DelZip179.dll" <<<"$out" &&
  grep -q "No signature found\|Unable to extract existing signature" <<<"$out" ||
  { echo "the build stopped, but not at the signature check:" >&2; echo "$out" >&2; exit 1; }
echo "a token that signs nothing: the build stopped at the signature check, as it must"
rm -rf "$work"
