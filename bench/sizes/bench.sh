#!/usr/bin/env bash
# bench.sh SOURCE WORKDIR: builds the README's release block exactly as
# written (the lines between its release-build markers) in WORKDIR, which
# holds the sources through links and keeps its build tree for the next
# run, and prints the sizes of Setup.exe and DelZip179.dll, each as a share
# of its limit (900 KiB and 200 KiB).
set -euo pipefail
src=$1
work=$2
mkdir -p "$work"
for entry in "$src"/*; do
  name=$(basename "$entry")
  [ "$name" = build ] || [ -e "$work/$name" ] || ln -s "$entry" "$work/"
done
commands=$(sed -n '/^<!-- release-build -->$/,/^<!-- \/release-build -->$/p' "$src/README.md" |
           sed '/^<!--/d; /^```/d')
[ -n "$commands" ] || { echo "no release-build block in README.md" >&2; exit 1; }
(cd "$work" && bash -euo pipefail -c "$commands") >"$work/build.log" 2>&1 ||
  { tail -20 "$work/build.log" >&2; exit 1; }
for file in Setup.exe:900 DelZip179.dll:200; do
  name=${file%%:*}
  limit=$((${file#*:} * 1024))
  size=$(stat -c %s "$work/build/release/bin/$name")
  awk -v n="$name" -v s="$size" -v l="$limit" \
    'BEGIN { printf "%-14s %9d bytes  %7.1f KiB  ratio to its limit of %d KiB %.3f\n", n, s, s / 1024, l / 1024, s / l }'
done
