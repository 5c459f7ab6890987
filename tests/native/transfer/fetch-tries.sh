#!/usr/bin/env bash
# setuptool fetch SETUPTOOL: against the scripted server (with-server), a
# download cut off by a reset goes on from where it stopped, each try told
# on standard error; one that fails every try ends with the last message.
set -euo pipefail
setuptool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
base=http://127.0.0.1:$HTTP_TEST_PORT/molvenar

"$setuptool" fetch "$base/resume-after-reset" "$work/out" 2>"$work/err"
python3 - "$work/out" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data == b"a" * 40000 + b"b" * 60000, "file differs: %d bytes" % len(data)
PY
expected='try 1 failed: Socket Error # 10054
Connection reset by peer.
trying again in 1000 ms
try 2 of 5, from byte 40000'
grep -q 'try 2 of 5, from byte 40000' "$work/err" || { cat "$work/err"; exit 1; }
diff <(tr -d '\r' <"$work/err" | grep -v ' bytes$') <(echo "$expected") ||
  { echo "stderr differs" >&2; exit 1; }
grep -c "Range: bytes=40000-" "$HTTP_TEST_LOG" | grep -qx 1

# Not tried again: one request, the message as before.
before=$(grep -c '^GET ' "$HTTP_TEST_LOG")
status=0
"$setuptool" fetch "$base/not-found" "$work/missing" 2>"$work/err" || status=$?
[ "$status" = 1 ]
[ "$(tail -n 1 "$work/err")" = "setuptool fetch: HTTP/1.1 404 Not Found" ]
if grep -q "^try" "$work/err"; then cat "$work/err"; exit 1; fi
[ "$(grep -c '^GET ' "$HTTP_TEST_LOG")" = $((before + 1)) ]
echo PASS
