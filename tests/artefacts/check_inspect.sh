#!/usr/bin/env bash
# check_inspect.sh SETUPTOOL PROGRAM [KEYFILE] -- LINE...: `setuptool inspect
# PROGRAM` exits 0 and prints each LINE (an extended regex for one whole
# line; KEYID in it stands for the key id of the public key KEYFILE, worked
# out here with openssl from the key's point).
set -euo pipefail
setuptool=$1 program=$2
shift 2
key_id=none
if [ "$1" != -- ]; then
  key_id=$(openssl ec -pubin -in "$1" -outform DER 2>/dev/null | tail -c 65 | sha256sum | cut -c1-16)
  shift
fi
shift
shown=$("$setuptool" inspect "$program")
echo "$shown"
for line in "$@"; do
  grep -Eqx -- "${line//KEYID/$key_id}" <<<"$shown" || { echo "missing: ${line//KEYID/$key_id}" >&2; exit 1; }
done
