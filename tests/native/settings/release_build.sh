#!/usr/bin/env bash
# release_build.sh SOURCE: runs the README's release build exactly as written
# (the lines between its release-build markers), in a scratch folder that
# holds the sources through links, then checks what it made: the password
# reached the program whole, blank included, and the program is the
# 32-bit product with the engine, manifest and icon.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "$src"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$work/"
done
commands=$(sed -n '/^<!-- release-build -->$/,/^<!-- \/release-build -->$/p' "$src/README.md" |
           sed '/^<!--/d; /^```/d')
[ -n "$commands" ] || { echo "no release-build block in README.md" >&2; exit 1; }
echo "$commands"
(cd "$work" && SETUP_JOBS=2 bash -euo pipefail -c "$commands")

header=$work/build/release/generated/setup_settings.h
grep -q 'kServerHost\[\] = "files.example.nl"' "$header" ||
  { echo "the server host did not reach $header" >&2; exit 1; }
# The password as the program holds it: its bytes, blank included.
printf '#include "%s"\n#include <cstdio>\nint main() { std::fputs(settings::kArchivePassword, stdout); }\n' \
  "$header" > "$work/show.cpp"
c++ -std=c++17 -o "$work/show" "$work/show.cpp"
[ "$("$work/show"; echo .)" = "$(head -c 8 "$work/password.txt")." ] ||
  { echo "the password did not reach the program whole" >&2; exit 1; }
python3 "$src/tests/artefacts/check_pe.py" setup "$work/build/release/bin/Setup.exe" \
  "$work/build/release/bin/DelZip179.dll" "$src/resources/Setup.manifest"
echo "release build as the README writes it: passed"
