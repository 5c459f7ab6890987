#!/usr/bin/env python3
"""Signature check benchmark: `setuptool verify` (the check the wizard
makes, with OpenSSL in place of CNG) against `sha256sum` of the same
256 MiB signed archive. The check is one SHA-256 pass over the file plus
one ECDSA verification, so sha256sum is its floor.

Prints the median wall time of each over alternating runs and the ratio
verify/sha256sum (goal: at most 1.2). The archive is packed and signed
once under the work folder and reused; the runs read it from the page
cache, so the hash, not the disk, is measured.

usage: bench.py SETUPTOOL WORKDIR [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

PASSWORD = "Bench pw"
MiB = 1 << 20


def prepare(setuptool, work):
    archive = os.path.join(work, "groot.zip")
    key = os.path.join(work, "key.pem")
    stamp = archive + ".signed-with-name"  # archives signed before the name was covered are made anew
    if not os.path.exists(stamp):
        src = os.path.join(work, "src")
        os.makedirs(src, exist_ok=True)
        for name in ("key.pem", "key.pub.pem", "groot.zip"):
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))
        print("making %s ..." % archive, flush=True)
        with open(os.path.join(src, "ruis.bin"), "wb") as f:
            for _ in range(256):  # not compressible: the archive is 256 MiB too
                f.write(os.urandom(MiB))
        subprocess.run([setuptool, "keygen", key, key.replace(".pem", ".pub.pem")], check=True,
                       stdout=subprocess.DEVNULL)
        password_file = os.path.join(work, "password")
        with open(password_file, "w") as f:
            f.write(PASSWORD)
        subprocess.run([setuptool, "pack", "--password-file", password_file, archive, src], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([setuptool, "sign", "--key", key, archive], check=True,
                       stdout=subprocess.DEVNULL)
        os.remove(os.path.join(src, "ruis.bin"))
        open(stamp, "w").close()
    return archive, key.replace(".pem", ".pub.pem")


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    setuptool, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    os.makedirs(work, exist_ok=True)
    archive, public = prepare(setuptool, work)
    tools = {
        "verify": [setuptool, "verify", "--key", public, archive],
        "sha256sum": ["sha256sum", archive],
    }
    for cmd in tools.values():  # warm the page cache; both must succeed
        timed(cmd)
    times = {k: [] for k in tools}
    for _ in range(runs):
        for key, cmd in tools.items():  # alternate, so both see the same conditions
            times[key].append(timed(cmd))
    ours, peer = statistics.median(times["verify"]), statistics.median(times["sha256sum"])
    print("median of %d runs: archive %.1f MiB  setuptool verify %.3f s  sha256sum %.3f s  "
          "ratio verify/sha256sum %.2f"
          % (runs, os.path.getsize(archive) / MiB, ours, peer, ours / peer), flush=True)


if __name__ == "__main__":
    main()
