#!/usr/bin/env bash
# Small archives for the fuzzer to start from: Info-ZIP zip (stored,
# deflated, streamed) and setuptool pack, all under the fuzz password.
set -euo pipefail
setuptool=$1 seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pw='Fuzz pw '
mkdir -p "$work/src/sub" "$work/src/leeg" "$seeds"
printf 'kort\n' > "$work/src/a.txt"
seq 1 300 > "$work/src/sub/getallen.txt"
: > "$work/src/leeg.txt"
head -c 700 /dev/urandom > "$work/src/sub/ruis.bin"
cd "$work/src"
zip -q -r -0 -P "$pw" "$seeds/stored.zip" .
zip -q -r -9 -P "$pw" "$seeds/deflated.zip" .
zip -q -r "$seeds/plain.zip" .
zip -q -P "$pw" - - < sub/getallen.txt > "$seeds/streamed.zip"
printf %s "$pw" > "$work/pw"
"$setuptool" pack --password-file "$work/pw" "$seeds/packed.zip" . > /dev/null
