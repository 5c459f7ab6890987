#!/usr/bin/env bash
# check_cases.sh SOURCE_DIR: runs the layer check on small trees made here,
# with the project's own docs/layers.txt, and compares its verdict and its
# first complaint with what each case expects.
set -euo pipefail
src=$1
check=$src/scripts/lib/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECTED-STATUS EXPECTED-TEXT FILE:INCLUDE...
case_() {
  local name=$1 want=$2 text=$3; shift 3
  local tree=$work/$name
  mkdir -p "$tree/docs"
  cp "$src/docs/layers.txt" "$tree/docs/"
  local pair file header
  for pair in "$@"; do
    file=${pair%%:*} header=${pair#*:}
    mkdir -p "$tree/$(dirname "$file")" "$tree/$(dirname "$header")"
    touch "$tree/$header"
    printf '#include "%s"\n' "$header" >>"$tree/$file"
  done
  local got=0 out
  out=$(python3 "$check" "$tree" 2>&1) || got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $got (want $want), output:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

case_ down 0 "all one way down" \
  app/a.cpp:transfer/t.h transfer/t.cpp:platform/http/h.h platform/http/h.cpp:platform/base/b.h
case_ own-folder 0 "all one way down" app/a.cpp:app/b.h zipformat/z.cpp:zipformat/y.h
case_ up 1 "platform/base must not include transfer/t.h" platform/base/b.cpp:transfer/t.h
case_ sideways 1 "shortcut must not include transfer/t.h" shortcut/s.cpp:transfer/t.h
case_ allowed-sideways 0 "all one way down" platform/http/e.cpp:platform/i18n/t.h
case_ engine-interface-only 1 "platform/zip may include only engine/engine_abi.h" \
  platform/zip/z.cpp:engine/engine_abi.h platform/zip/d.cpp:engine/unpack.h
case_ tool-engine-interface 0 "all one way down" \
  tools/setuptool/u.cpp:engine/engine_abi.h tools/setuptool/l.cpp:engine/engine_tools.h
case_ tool-engine-internal 1 \
  "tools/setuptool/l.cpp:1: tools may include only engine/engine_abi.h and engine/engine_tools.h of engine, not engine/entry_path.h" \
  tools/setuptool/u.cpp:engine/engine_abi.h tools/setuptool/l.cpp:engine/entry_path.h
case_ format-below-engine 1 "zipformat must not include engine/e.h" zipformat/z.cpp:engine/e.h
case_ rooms-down 0 "all one way down" \
  app/main.cpp:app/window/w.h app/window/w.cpp:app/steps/s.h app/steps/s.cpp:app/run/r.h \
  app/removal/u.cpp:app/steps/s.h app/run/r.cpp:app/record/i.h app/run/q.cpp:app/run/r.h
case_ room-up 1 "app/run must not include app/steps/s.h (app/steps is not a lower room)" \
  app/run/r.cpp:app/steps/s.h
case_ room-sideways-up 1 "app/removal must not include app/window/w.h" \
  app/removal/u.cpp:app/window/w.h
case_ room-to-entry 1 "app/window must not include app/e.h" app/window/w.cpp:app/e.h
case_ tool-to-room 1 "tools must not include app/run/r.h" tools/setuptool/t.cpp:app/run/r.h
case_ unknown-room 1 "folder app/extra is in no layer" app/extra/x.cpp:app/run/r.h
case_ unknown-folder 1 "folder extras is in no layer" extras/x.cpp:platform/base/b.h

[ "$failures" = 0 ]
