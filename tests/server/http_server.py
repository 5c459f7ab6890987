#!/usr/bin/env python3
"""Scripted loopback HTTP/1.1 server for the download tests and the demo.

Usage:
  http_server.py [--port N] [--port-file FILE] [--log FILE] [--time-limit S]
                 [--cases DIR] [--route PATH=CASE]... [--dir DIR] [--cut PATH=BYTES]...
                 [--tls-cert PEM --tls-key PEM] [--trickle-handshake MS]
  http_server.py --render CASE      write the bytes a case sends to stdout

It binds 127.0.0.1 only. --port 0 (the default) takes a free port; the port
is printed as "listening on 127.0.0.1:PORT" and, with --port-file, written to
that file once the server accepts connections. The server stops by itself
after --time-limit seconds (default 600) or on SIGTERM / SIGINT.

Each GET is answered by the first of these that applies:
  1. --route PATH=CASE   the request path equals PATH (absolute-form targets
                         count by their path): the case file CASE answers;
  2. --cases DIR         DIR/NAME.case exists, NAME being the last segment
                         of the request path: that case answers;
  3. --dir DIR           the file DIR/PATH exists: it is served with status
                         200, Content-Length, a strong ETag and Last-Modified,
                         keeping the connection open for further requests.
                         A request with "Range: bytes=N-" whose "If-Range"
                         (if any) matches gets the rest with status 206 and
                         its Content-Range; N at or past the end gets 416.
                         With --cut PATH=BYTES the first answer for PATH is
                         cut off by a reset after BYTES bytes of its body;
  4. otherwise           "HTTP/1.1 404 Not Found" with a short body.

With --tls-cert every connection speaks TLS first (the same answers inside
it). With --trickle-handshake MS no request is ever answered: the server
takes the ClientHello and answers it with a byte every MS milliseconds.

--log FILE appends every request head as received, each preceded by a line
"=== connection N" (N counts accepted connections from 1).

A case file is a script, one command per line; blank lines and lines
starting with "#" are ignored. Lines starting with "#:" are for the tests:
"#: expect ..." and "#: download ..." say what a fetch and a download of the
case must end with (see tests/support/server_case.h), and the server skips
them too. TEXT may use the escapes \\r \\n \\t \\\\ and \\xHH.
  line TEXT          send TEXT followed by CR LF ("line" alone: an empty line)
  lf TEXT            send TEXT followed by LF only
  raw TEXT           send TEXT exactly
  fill COUNT TEXT    send COUNT bytes made of TEXT repeated
  file PATH          send the bytes of the file PATH below the --dir folder
                     (a real archive under a header of the case's making)
  length PATH        send the header line "Content-Length: N", N the size of
                     that file
  range PATH         send the header lines "Content-Range: bytes N-M/L" and
                     "Content-Length: L-N" of that file (L bytes, M = L-1),
                     N the first byte the request's "Range: bytes=N-" asks
                     for (0 without one): a 206 answer's head
  rest PATH          send the bytes of that file from that byte N on
  pause MS           send what came before, then wait MS milliseconds
  trickle MS TEXT    send TEXT a byte every MS milliseconds, on the TCP
                     connection itself (over TLS beneath it: the start of a
                     record that the client cannot yet decrypt)
  forever TEXT       send TEXT again and again until the client lets go
                     (--render writes it once); nothing after it is played
  close              close the connection after what was sent before (over
                     TLS with close_notify first, as a server ends a stream)
  drop               close the connection; over TLS without close_notify,
                     as a cut line does (plain http: the same as close)
  reset              abort the connection (the client sees a reset)
  next               what follows answers the next request for this case
Everything the script sends between pauses goes out in one piece. When the
script ends without close or reset, the server sends nothing more and holds
the connection until the client closes it; a case that stops in the middle
of a body therefore stalls. With "next" a case holds a series of answers:
the first request for the case gets the first, the second the second, and
every request past the last answer gets the last one (the count runs for
the whole life of the server).
"""
import argparse
import email.utils
import os
import re
import signal
import socket
import ssl
import struct
import sys
import threading
import time

MAX_HEAD = 65536
DEFAULT_TIME_LIMIT = 600
ESCAPE = re.compile(rb"\\(x[0-9A-Fa-f]{2}|.)")
SIMPLE_ESCAPES = {b"r": b"\r", b"n": b"\n", b"t": b"\t", b"\\": b"\\"}


def unescape(text):
    def one(match):
        code = match.group(1)
        if code[:1] == b"x" and len(code) == 3:
            return bytes([int(code[1:], 16)])
        if code in SIMPLE_ESCAPES:
            return SIMPLE_ESCAPES[code]
        raise ValueError("unknown escape \\" + code.decode())
    return ESCAPE.sub(one, text)


def load_case(path, number=1, root=None, head=b""):
    """Returns the script of the number-th answer as a list of (command,
    payload bytes); past the last answer, the last. root: the --dir folder,
    which "file", "length", "range" and "rest" read below; head: the
    request, whose "Range" the last two answer."""
    answers = [[]]
    asked = re.fullmatch(rb"bytes=(\d+)-", header_value(head, b"range") or b"")
    start = int(asked.group(1)) if asked else 0
    with open(path, "rb") as f:
        for line_number, raw in enumerate(f.read().split(b"\n"), 1):
            raw = raw.rstrip(b"\r")
            if not raw.strip() or raw.startswith(b"#"):
                continue
            command, _, rest = raw.partition(b" ")
            command = command.decode()
            steps = answers[-1]
            if command == "next":
                answers.append([])
            elif command == "line":
                steps.append(("send", unescape(rest) + b"\r\n"))
            elif command == "lf":
                steps.append(("send", unescape(rest) + b"\n"))
            elif command == "raw":
                steps.append(("send", unescape(rest)))
            elif command == "fill":
                count, _, text = rest.partition(b" ")
                unit = unescape(text)
                if not unit:
                    raise ValueError(f"{path}:{line_number}: fill needs a text")
                n = int(count)
                steps.append(("send", (unit * (n // len(unit) + 1))[:n]))
            elif command in ("file", "length", "range", "rest"):
                if not root:
                    raise ValueError(f"{path}:{line_number}: {command} needs --dir")
                served = os.path.join(root, rest.decode())
                size = os.path.getsize(served)
                if command == "length":
                    steps.append(("send", b"Content-Length: %d\r\n" % size))
                elif command == "range":
                    steps.append(("send", b"Content-Range: bytes %d-%d/%d\r\nContent-Length: %d\r\n"
                                  % (start, size - 1, size, size - start)))
                else:
                    with open(served, "rb") as body:
                        body.seek(start if command == "rest" else 0)
                        steps.append(("send", body.read()))
            elif command == "pause":
                steps.append(("pause", int(rest)))
            elif command == "trickle":
                every, _, text = rest.partition(b" ")
                steps.append(("trickle", (int(every), unescape(text))))
            elif command == "forever":
                unit = unescape(rest)
                if not unit:
                    raise ValueError(f"{path}:{number}: forever needs a text")
                steps.append(("forever", unit))
            elif command in ("close", "drop", "reset"):
                steps.append((command, b""))
            else:
                raise ValueError(f"{path}:{line_number}: unknown command {command!r}")
    return answers[min(number, len(answers)) - 1]


class Server:
    def __init__(self, args):
        self.args = args
        self.routes = dict(r.split("=", 1) for r in args.route)
        self.cuts = {path: int(count) for path, count in (c.split("=", 1) for c in args.cut)}
        self.plays = {}
        self.log_lock = threading.Lock()
        self.count_lock = threading.Lock()
        self.connections = 0

    def log_request(self, number, head):
        if not self.args.log:
            return
        with self.log_lock, open(self.args.log, "ab") as f:
            f.write(b"=== connection %d\n" % number + head)

    def case_for(self, path):
        if path in self.routes:
            return self.routes[path]
        if self.args.cases:
            name = path.rsplit("/", 1)[-1]
            candidate = os.path.join(self.args.cases, name + ".case")
            if name and os.path.isfile(candidate):
                return candidate
        return None

    def file_for(self, path):
        if not self.args.dir or ".." in path.split("/"):
            return None
        root = os.path.realpath(self.args.dir)
        full = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if full.startswith(root + os.sep) and os.path.isfile(full):
            return full
        return None

    def handle(self, conn):
        with self.count_lock:
            self.connections += 1
            number = self.connections
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if self.args.trickle_handshake:
            trickle_handshake(conn, self.args.trickle_handshake)
            return
        pending = b""
        try:
            if self.args.tls_cert:
                # HTTPS: the same answers inside TLS (a cut resets the line
                # under it, as a broken network would).
                context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                context.load_cert_chain(self.args.tls_cert, self.args.tls_key)
                conn = context.wrap_socket(conn, server_side=True)
            while True:
                head, pending = read_head(conn, pending)
                if head is None:
                    return
                self.log_request(number, head)
                path = request_path(head)
                case = self.case_for(path)
                if case:
                    with self.count_lock:
                        self.plays[case] = self.plays.get(case, 0) + 1
                        turn = self.plays[case]
                    play(conn, load_case(case, turn, self.args.dir, head))
                    return
                served = self.file_for(path)
                if served:
                    with self.count_lock:
                        cut = self.cuts.pop(path, None)
                    if send_file(conn, served, head, cut):
                        continue
                    return
                body = b"Not Found\n"
                conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        except (OSError, ssl.SSLError):
            pass
        finally:
            conn.close()

    def serve(self, listener):
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=self.handle, args=(conn,), daemon=True).start()


def trickle_handshake(conn, every_ms):
    """A server that answers the ClientHello so slowly that the handshake
    never ends: the start of a ServerHello record of 16 KiB, a byte at a
    time, until the client lets go."""
    record = b"\x16\x03\x03\x40\x00\x02" + b"\x00" * 0x4000
    try:
        if conn.recv(65536):
            for byte in record:
                conn.sendall(bytes([byte]))
                time.sleep(every_ms / 1000)
    except OSError:
        pass
    finally:
        conn.close()


def read_head(conn, pending):
    """Reads one request head; returns (head, bytes after it) or (None, b"")."""
    while True:
        for end in (b"\r\n\r\n", b"\n\n"):
            at = pending.find(end)
            if at >= 0:
                cut = at + len(end)
                return pending[:cut], pending[cut:]
        if len(pending) > MAX_HEAD:
            return None, b""
        data = conn.recv(65536)
        if not data:
            return None, b""
        pending += data


def request_path(head):
    parts = head.split(b"\n", 1)[0].split(b" ")
    target = parts[1].decode("latin-1") if len(parts) > 1 else "/"
    match = re.match(r"^[A-Za-z][A-Za-z0-9+.-]*://[^/]*(/.*)?$", target)
    if match:
        target = match.group(1) or "/"
    return target


def play(conn, steps):
    # Each stretch between pauses goes out in one piece, so the client sees
    # the same arrival from run to run.
    pending = b""
    for command, payload in steps:
        if command == "send":
            pending += payload
        elif command == "pause":
            conn.sendall(pending)
            pending = b""
            time.sleep(payload / 1000)
        elif command == "trickle":
            conn.sendall(pending)
            pending = b""
            every, text = payload
            with socket.socket(fileno=os.dup(conn.fileno())) as line:
                for byte in text:
                    line.sendall(bytes([byte]))
                    time.sleep(every / 1000)
        elif command == "forever":
            conn.sendall(pending)
            # Ends when the client closes: sendall then raises.
            batch = payload * (16384 // len(payload) + 1)
            while True:
                conn.sendall(batch)
    conn.sendall(pending)
    ending = next((command for command, _ in steps if command in ("close", "drop", "reset")),
                  None)
    if ending == "reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    if ending == "close" and isinstance(conn, ssl.SSLSocket):
        # close_notify goes out at once; unwrap then waits for the client's,
        # which it may never send.
        conn.settimeout(5)
        try:
            conn.unwrap()
        except (OSError, ssl.SSLError):
            pass
    if ending:
        return
    # Hold the connection, sending nothing, until the client lets go.
    while conn.recv(65536):
        pass


def header_value(head, name):
    for line in head.split(b"\n")[1:]:
        key, colon, value = line.partition(b":")
        if colon and key.strip().lower() == name:
            return value.strip()
    return None


def send_file(conn, path, head, cut=None):
    """Serves the file, or the rest that a Range request asks for; returns
    False when the connection was cut."""
    with open(path, "rb") as f:
        info = os.fstat(f.fileno())
        size = info.st_size
        etag = b'"%x-%x"' % (size, int(info.st_mtime))
        modified = email.utils.formatdate(info.st_mtime, usegmt=True).encode()
        start = 0
        asked = header_value(head, b"range")
        match = re.fullmatch(rb"bytes=(\d+)-", asked or b"")
        if_range = header_value(head, b"if-range")
        if match and if_range in (None, etag, modified):
            start = int(match.group(1))
            if start >= size:
                conn.sendall(b"HTTP/1.1 416 Range Not Satisfiable\r\n"
                             b"Content-Range: bytes */%d\r\nContent-Length: 0\r\n\r\n" % size)
                return True
            status = b"206 Partial Content"
            extra = b"Content-Range: bytes %d-%d/%d\r\n" % (start, size - 1, size)
        else:
            status, extra = b"200 OK", b""
        conn.sendall(b"HTTP/1.1 %s\r\nContent-Type: application/octet-stream\r\n"
                     b"Content-Length: %d\r\nETag: %s\r\nLast-Modified: %s\r\n%s\r\n"
                     % (status, size - start, etag, modified, extra))
        if cut is None:
            conn.sendfile(f, start)
            return True
        f.seek(start)
        conn.sendall(f.read(cut))
        # Give the client the bytes before the reset takes the line down.
        time.sleep(0.3)
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        return False


def parse_args(argv):
    p = argparse.ArgumentParser(description="Scripted loopback HTTP/1.1 server")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--port-file")
    p.add_argument("--log")
    p.add_argument("--time-limit", type=float, default=DEFAULT_TIME_LIMIT)
    p.add_argument("--cases")
    p.add_argument("--route", action="append", default=[])
    p.add_argument("--dir")
    p.add_argument("--cut", action="append", default=[])
    p.add_argument("--render")
    p.add_argument("--tls-cert", help="serve https with this certificate chain (PEM)")
    p.add_argument("--tls-key", help="the key of --tls-cert (PEM)")
    p.add_argument("--trickle-handshake", type=int, metavar="MS",
                   help="take each connection's TLS ClientHello, then answer it with one "
                        "byte every MS milliseconds, never finishing the handshake")
    args = p.parse_args(argv)
    if any("=" not in r for r in args.route):
        p.error("--route takes PATH=CASE")
    if any(not re.fullmatch(r"[^=]+=\d+", c) for c in args.cut):
        p.error("--cut takes PATH=BYTES")
    return args


def render(path, root):
    out = sys.stdout.buffer
    for command, payload in load_case(path, root=root):
        if command in ("close", "drop", "reset"):
            break
        if command in ("send", "forever"):
            out.write(payload)
        if command == "trickle":
            out.write(payload[1])
        if command == "forever":
            break


def main(argv):
    args = parse_args(argv)
    if args.render:
        render(args.render, args.dir)
        return 0
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    port = listener.getsockname()[1]
    stop = threading.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())
    threading.Thread(target=Server(args).serve, args=(listener,), daemon=True).start()
    print(f"listening on 127.0.0.1:{port}", flush=True)
    if args.port_file:
        temp = args.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write(f"{port}\n")
        os.replace(temp, args.port_file)
    stop.wait(args.time_limit)
    listener.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
