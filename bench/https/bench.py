#!/usr/bin/env python3
"""HTTPS download benchmark: setuptool fetch against curl, same nginx.

Usage: bench.py SETUPTOOL [--runs N] [--port PORT]

Makes a test root and a certificate for localhost (openssl), serves a
256 MiB and a 16 MiB file from nginx with TLS on 127.0.0.1:PORT (default
18198), fetches each with `setuptool fetch --ca-file` and with
`curl --cacert`, several runs each, and prints the median time ratio
ours/curl per size.
"""
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SIZES_MIB = (256, 16)


def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{done.stderr}")
    return time.perf_counter() - start


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(work):
    root, key = os.path.join(work, "root.pem"), os.path.join(work, "root.key")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
            "/CN=bench root", "-addext", "basicConstraints=critical,CA:TRUE",
            "-keyout", key, "-out", root)
    csr = os.path.join(work, "server.csr")
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
            "-keyout", os.path.join(work, "server.key"), "-out", csr)
    ext = os.path.join(work, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", csr, "-CA", root, "-CAkey", key, "-set_serial", "7",
            "-days", "2", "-extfile", ext, "-out", os.path.join(work, "server.pem"))
    return root


def start_nginx(work, port):
    for sub in ("www", "temp"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    conf = os.path.join(work, "nginx.conf")
    temp = os.path.join(work, "temp")
    with open(conf, "w") as f:
        f.write(f"""daemon off; master_process off; worker_processes 1;
pid {work}/nginx.pid; error_log {work}/error.log;
events {{ worker_connections 64; }}
http {{ access_log off; default_type application/octet-stream; sendfile on;
  client_body_temp_path {temp}/b; proxy_temp_path {temp}/p; fastcgi_temp_path {temp}/f;
  uwsgi_temp_path {temp}/u; scgi_temp_path {temp}/s;
  server {{ listen 127.0.0.1:{port} ssl; server_name localhost; root {work}/www;
    ssl_certificate {work}/server.pem; ssl_certificate_key {work}/server.key; }} }}
""")
    nginx = subprocess.Popen(["nginx", "-c", conf, "-p", work])
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return nginx
        except OSError:
            time.sleep(0.05)
    nginx.terminate()
    sys.exit("nginx did not start: " + open(os.path.join(work, "error.log")).read())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("setuptool")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--port", type=int, default=18198)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        root = make_certificates(work)
        nginx = start_nginx(work, args.port)
        try:
            block = os.urandom(1 << 20)
            for mib in SIZES_MIB:
                with open(os.path.join(work, "www", f"{mib}.bin"), "wb") as f:
                    for _ in range(mib):
                        f.write(block)
            out = os.path.join(work, "out.bin")
            for mib in SIZES_MIB:
                url = f"https://localhost:{args.port}/{mib}.bin"
                ours, theirs = [], []
                for _ in range(args.runs):
                    for command, times in (
                            ([args.setuptool, "fetch", "--ca-file", root, url, out], ours),
                            (["curl", "-s", "-f", "--cacert", root, "-o", out, url], theirs)):
                        times.append(run(command))
                        if os.path.getsize(out) != mib << 20:
                            sys.exit(f"wrong size from {command[0]}")
                        os.remove(out)
                print(f"{mib:4d} MiB over https: ours {statistics.median(ours):.3f} s, "
                      f"curl {statistics.median(theirs):.3f} s, median ratio ours/curl "
                      f"{statistics.median(ours) / statistics.median(theirs):.3f}")
        finally:
            nginx.terminate()
            nginx.wait()


if __name__ == "__main__":
    main()
