#!/usr/bin/env python3
"""Download benchmark: setuptool fetch against curl, same loopback server.

Usage: bench.py SETUPTOOL [--runs N]

Serves a 256 MiB and a 16 MiB file from the scripted server (tests/server,
directory mode with sendfile), fetches each in turn with `setuptool fetch`
and with curl, several runs each, and prints the median time ratio
ours/curl and our peak resident memory per size (GNU time's maximum RSS).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tests", "server", "http_server.py")
SIZES_MIB = (256, 16)


def run(command):
    """Wall time in seconds and peak RSS in KiB of one command. GNU time
    starts it from a small process, so the peak is the command's own."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{done.stderr}")
    return elapsed, int(done.stderr.strip().splitlines()[-1])


def make_file(path, mib):
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        for _ in range(mib):
            f.write(block)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("setuptool")
    p.add_argument("--runs", type=int, default=7)
    args = p.parse_args()

    with tempfile.TemporaryDirectory() as work:
        served = os.path.join(work, "served")
        os.mkdir(served)
        for mib in SIZES_MIB:
            make_file(os.path.join(served, f"{mib}.bin"), mib)
        port_file = os.path.join(work, "port")
        server = subprocess.Popen([sys.executable, SERVER, "--dir", served, "--port-file", port_file,
                                   "--time-limit", "1800"], stdout=subprocess.DEVNULL)
        try:
            while not os.path.exists(port_file):
                time.sleep(0.05)
            port = open(port_file).read().strip()
            out = os.path.join(work, "out.bin")
            peaks = {}
            for mib in SIZES_MIB:
                url = f"http://127.0.0.1:{port}/{mib}.bin"
                ours, theirs, rss = [], [], []
                for _ in range(args.runs):
                    for command, times in (([args.setuptool, "fetch", url, out], ours),
                                           (["curl", "-s", "-f", "-o", out, url], theirs)):
                        elapsed, peak = run(command)
                        if os.path.getsize(out) != mib << 20:
                            sys.exit(f"wrong size from {command[0]}")
                        os.remove(out)
                        times.append(elapsed)
                        if command[0] == args.setuptool:
                            rss.append(peak)
                peaks[mib] = max(rss)
                print(f"{mib:4d} MiB: ours {statistics.median(ours):.3f} s, "
                      f"curl {statistics.median(theirs):.3f} s, "
                      f"median ratio ours/curl {statistics.median(ours) / statistics.median(theirs):.3f}, "
                      f"our peak RSS {peaks[mib] / 1024:.1f} MiB")
            growth = (peaks[256] - peaks[16]) / 1024
            print(f"peak RSS 256 MiB minus 16 MiB: {growth:+.2f} MiB")
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
