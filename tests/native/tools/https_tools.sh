#!/usr/bin/env bash
# https_tools.sh SETUPTOOL: setuptool fetch and check-server over https,
# against nginx with TLS on loopback and certificates made here from a root
# made here: the certificate table (each refused with its reason), the
# certificate report of check-server, CONNECT through squid, and a server
# that moves from http to https on the same host (followed, reported with
# its warning).
set -uo pipefail
here=$(cd "$(dirname "$0")/../../.." && pwd)
setuptool=$1
work=$(mktemp -d)
source "$here/tests/e2e/https/servers.sh"
on_exit "rm -rf '$work'"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
root=$work/root certs=$work/certs
mkdir -p "$root"
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Molvenar Setup test root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$root/root.key" -out "$root/root.pem" 2>/dev/null
bash "$here/tests/e2e/https/make-certs" "$root" "$certs" || exit 1
mkdir -p "$work/www/molvenar"
for name in main.zip upgrade.zip data.zip; do head -c 200000 /dev/urandom >"$work/www/molvenar/$name"; done
good=$(free_port) wrongname=$(free_port) untrusted=$(free_port) expired=$(free_port) moved=$(free_port)
forged=$(free_port)
nginx_start "$(tls_server "$good" good) $(tls_server "$wrongname" wrongname)
$(tls_server "$untrusted" untrusted) $(tls_server "$expired" expired) $(tls_server "$forged" forged)
server { listen 127.0.0.1:$moved; location /molvenar/ { return 301 https://localhost:$good\$request_uri; } }" ||
  exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
refused='De beveiligde verbinding met de server is geweigerd'

# The certificate table: port | exit code | what stderr must say.
table=(
  "$good|0|"
  "$wrongname|1|$refused: het certificaat van de server is voor een andere naam"
  "$untrusted|1|$refused: het certificaat van de server is niet uitgegeven door een vertrouwde"
  "$expired|1|$refused: het certificaat van de server is verlopen"
  "$forged|1|$refused: het certificaat van de server is niet uitgegeven door een vertrouwde"
)
for row in "${table[@]}"; do
  IFS='|' read -r port code regex <<<"$row"
  rm -f "$work/out"
  "$setuptool" fetch --ca-file "$root/root.pem" "https://localhost:$port/molvenar/main.zip" \
    "$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$code" ] || fail "port $port: exit $got, not $code: $(cat "$work/err")"
  [ -z "$regex" ] || grep -q "$regex" "$work/err" || fail "port $port: $(cat "$work/err")"
  [ "$code" != 0 ] || cmp -s "$work/out" "$work/www/molvenar/main.zip" || fail "port $port: other bytes"
done
# The machine's own roots do not hold the test root.
"$setuptool" fetch "https://localhost:$good/molvenar/main.zip" "$work/out" 2>"$work/err" &&
  fail "the test root was trusted without --ca-file"
grep -q "niet uitgegeven door een vertrouwde" "$work/err" || fail "system roots: $(cat "$work/err")"

# The move to https on the same host: followed, and said.
"$setuptool" fetch --ca-file "$root/root.pem" "http://localhost:$moved/molvenar/main.zip" \
  "$work/out" 2>"$work/err" || fail "moved: $(cat "$work/err")"
grep -q "the server moved to https: http://localhost:$moved/molvenar/main.zip redirected to https://localhost:$good/molvenar/main.zip" \
  "$work/err" || fail "moved: $(cat "$work/err")"
cmp -s "$work/out" "$work/www/molvenar/main.zip" || fail "moved: other bytes"

# Through squid: CONNECT to the server, TLS in the tunnel; a CONNECT the
# proxy refuses is reported with its status line.
proxy=$(free_port)
if squid_start "$proxy" "$good"; then
  "$setuptool" fetch --proxy "127.0.0.1:$proxy" --ca-file "$root/root.pem" \
    "https://localhost:$good/molvenar/main.zip" "$work/out" 2>"$work/err" || fail "proxy: $(cat "$work/err")"
  cmp -s "$work/out" "$work/www/molvenar/main.zip" || fail "proxy: other bytes"
  grep -q "CONNECT localhost:$good" "$work/squid/access.log" || fail "squid saw no CONNECT"
  "$setuptool" fetch --proxy "127.0.0.1:$proxy" --ca-file "$root/root.pem" \
    "https://localhost:$expired/molvenar/main.zip" "$work/out" 2>"$work/err" && fail "proxy let it through"
  grep -q "setuptool fetch: HTTP/1.1 403 Forbidden" "$work/err" || fail "proxy refusal: $(cat "$work/err")"
else
  fail "squid did not start"
fi

# check-server: the certificate report (the archives are not ZIP files, so
# it fails on them; the certificate lines come first).
"$setuptool" check-server "https://localhost:$good/molvenar/" --ca-file "$root/root.pem" >"$work/report" 2>&1
for line in "  ok      TLS 1\.[23], certificate for localhost issued by Molvenar Setup test root" \
            "  ok      the certificate's name matches localhost" \
            "  warning the certificate has (29|30) days left: renew it"; do
  grep -Eq "$line" "$work/report" || fail "check-server lacks /$line/"
done
"$setuptool" check-server "https://localhost:$expired/molvenar/" --ca-file "$root/root.pem" >"$work/report" 2>&1
grep -q "FAIL    Setup.exe stops with \"$refused: het certificaat van de server is verlopen" "$work/report" ||
  fail "check-server on the expired certificate: $(cat "$work/report")"
"$setuptool" check-server "http://localhost:$moved/molvenar/" --ca-file "$root/root.pem" >"$work/report" 2>&1
grep -q "warning the server moved to https: http://localhost:$moved/molvenar/main.zip redirects to https://localhost:$good/molvenar/main.zip; Setup.exe files built with https support follow it, older ones stop" \
  "$work/report" || fail "check-server on the move: $(cat "$work/report")"
[ "$failures" = 0 ] && echo "https tools: all passed"
exit $((failures > 0))
