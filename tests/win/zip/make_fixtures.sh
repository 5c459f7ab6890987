#!/usr/bin/env bash
# make_fixtures.sh OUTDIR: the archives the component's Windows tests work on,
# made by Info-ZIP, and the files they hold (content/) to compare with. The
# password ends with a blank, as the publisher's does.
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out/content/bin" "$out/content/FOTO"
cd "$out/content"
echo "readme of the test archive" > a.txt
seq 1 20000 > bin/tool.dll
head -c 300000 /dev/zero | tr '\0' 'j' > FOTO/a.jpg
: > empty.txt
zip -q -r -P 'Test pw ' ../sound.zip a.txt bin FOTO empty.txt
cd "$out"
echo "no archive at all" > notzip.zip
# A sound archive with no entries: the end record alone.
printf 'PK\005\006\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' > empty.zip
# Both entry counts of the end record raised past the records there are, so
# the directory cannot be read to its end.
cp sound.zip damaged.zip
size=$(stat -c %s damaged.zip)
printf '\011\000\011\000' | dd of=damaged.zip bs=1 seek=$((size - 14)) conv=notrunc status=none
