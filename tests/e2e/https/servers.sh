# Sourced by the https tests and the https bench: nginx and squid on
# loopback, each in the folder $work, ended with the calling shell (on-exit).
#   nginx_start SERVERS   nginx with these server blocks (text)
#   nginx_stop
#   squid_start PORT TLS_PORT   squid on PORT that allows CONNECT to TLS_PORT only
#   wait_port PORT
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/on-exit"
nginx_pid="" squid_pid=""

wait_port() {
  for _ in $(seq 100); do
    (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "nothing listens on 127.0.0.1:$1" >&2
  return 1
}

nginx_stop() {
  [ -n "$nginx_pid" ] || return 0
  kill "$nginx_pid" 2>/dev/null
  wait "$nginx_pid" 2>/dev/null
  nginx_pid=""
}

nginx_start() {
  nginx_stop
  mkdir -p "$work/nginx-temp"
  cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 64; }
http {
  access_log $work/nginx-access.log;
  default_type application/octet-stream;
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  root $work/www;
  $1
}
CONF
  nginx -c "$work/nginx.conf" -p "$work" &
  nginx_pid=$!
  on_exit "kill $nginx_pid 2>/dev/null"
  local port
  for port in $(grep -o 'listen 127.0.0.1:[0-9]*' <<<"$1" | cut -d: -f2); do
    wait_port "$port" || { cat "$work/nginx-error.log" >&2; return 1; }
  done
}

# An https server block: PORT CERT-NAME (of $certs).
tls_server() {
  echo "server { listen 127.0.0.1:$1 ssl; server_name localhost;
    ssl_certificate $certs/$2.pem; ssl_certificate_key $certs/$2.key;
    ssl_protocols TLSv1.2 TLSv1.3; }"
}

squid_start() {
  local port=$1 target=$2
  # Squid drops to its own user: its files must be its to write.
  mkdir -p "$work/squid"
  chmod 777 "$work/squid"
  chmod 755 "$work"
  cat >"$work/squid/squid.conf" <<CONF
http_port 127.0.0.1:$port
acl tls_port port $target
acl CONNECT method CONNECT
http_access allow CONNECT tls_port
http_access deny all
cache deny all
pid_filename $work/squid/squid.pid
cache_log $work/squid/cache.log
access_log stdio:$work/squid/access.log
coredump_dir $work/squid
shutdown_lifetime 0 seconds
CONF
  squid -N -f "$work/squid/squid.conf" >"$work/squid/out.log" 2>&1 &
  squid_pid=$!
  on_exit "kill $squid_pid 2>/dev/null"
  wait_port "$port" || { cat "$work/squid/out.log" "$work/squid/cache.log" >&2; return 1; }
}
