#!/usr/bin/env python3
"""Extraction benchmark: setuptool unpack (the engine's code) against
Info-ZIP unzip and 7-Zip (7zz) on the same password-protected archives made
by zip -P.

Prints the median wall time of each, the ratios ours/unzip (goal: at most
1.0) and ours/7zz (goal: at most 0.6), and the peak resident memory of each,
for a ~200 MiB archive of mixed files and for an archive with one 1 GiB
entry. Then the cost of the change journal the wizard's steps keep:
setuptool unpack with and without --journal, into an empty folder and over
a folder that already holds every file (an upgrade: each one kept aside,
then replaced). The inputs are made once under the work folder and reused.
7zz comes from Debian's 7zip package, installed here when it is missing.

usage: bench.py SETUPTOOL WORKDIR [RUNS]
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

PASSWORD = "Bench pw"
MiB = 1 << 20


def text_block(rng, size):
    words = ["bestelling", "artikel", "klant", "molen", "prijs", "levering", "order",
             "tarief", "voorraad", "korting", "factuur", "regel", "datum", "aantal"]
    out, n = [], 0
    while n < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
        line += " %d\r\n" % rng.randint(0, 10 ** 6)
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_mixed(src):
    rng = random.Random(1)
    for i in range(20):  # text
        write(os.path.join(src, "tekst", "deel%02d.txt" % i), text_block(rng, 2 * MiB))
    for i in range(8):  # already compressed
        write(os.path.join(src, "foto", "foto%d.jpg" % i), os.urandom(10 * MiB))
    for i in range(4000):  # many small files
        size = rng.randint(1024, 16 * 1024)
        data = text_block(rng, size) if i % 2 else os.urandom(size)
        write(os.path.join(src, "klein", "map%02d" % (i % 40), "f%04d.dat" % i), data)
    # a few large ones: one compressible, one not
    write(os.path.join(src, "groot", "tabel.bin"),
          b"".join(text_block(rng, MiB) + bytes(range(256)) * 1024 for _ in range(15)))
    write(os.path.join(src, "groot", "ruis.bin"), os.urandom(30 * MiB))


def make_big(src):
    rng = random.Random(2)
    text = text_block(rng, 4 * MiB)
    with open(os.path.join(src, "groot.bin"), "wb") as f:
        for i in range(256):  # 1 GiB in 4 MiB blocks, a quarter not compressible
            f.write(os.urandom(4 * MiB) if i % 4 == 0 else text)


def prepare(work, name, maker):
    src = os.path.join(work, name)
    archive = os.path.join(work, name + ".zip")
    stamp = archive + ".done"
    if not os.path.exists(stamp):
        shutil.rmtree(src, ignore_errors=True)
        os.makedirs(src)
        print("making %s ..." % archive, flush=True)
        maker(src)
        if os.path.exists(archive):
            os.remove(archive)
        subprocess.run(["zip", "-q", "-r", "-P", PASSWORD, archive, "."], cwd=src, check=True)
        open(stamp, "w").close()
    return src, archive


def password_file(work):
    """PASSWORD in a file, as setuptool takes it."""
    path = os.path.join(work, "password")
    with open(path, "w") as f:
        f.write(PASSWORD)
    return path


def run(cmd, out, prefill=None):
    """Wall time in seconds and peak resident memory in MiB of one run.

    /usr/bin/time measures the memory: a child forked straight from this
    (large) Python process would count Python's pages as its own peak.
    """
    shutil.rmtree(out, ignore_errors=True)
    if prefill:
        shutil.copytree(prefill, out)
    else:
        os.makedirs(out)
    report = out + ".rss"
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd,
                   stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    with open(report) as f:
        peak_kib = int(f.read().split()[-1])
    os.remove(report)
    return elapsed, peak_kib / 1024.0


def seven_zip():
    """7zz, from Debian's 7zip package when it is not there yet."""
    if shutil.which("7zz") is None:
        print("installing 7zz (Debian package 7zip) ...", flush=True)
        subprocess.run(["apt-get", "install", "-y", "-q", "7zip"], check=True,
                       stdout=subprocess.DEVNULL)
    return shutil.which("7zz")


def bench(setuptool, work, name, maker, runs):
    src, archive = prepare(work, name, maker)
    out = os.path.join(work, "out")
    tools = {
        "ours": [setuptool, "unpack", "--password-file", password_file(work), archive, out],
        "unzip": ["unzip", "-P", PASSWORD, "-o", "-q", archive, "-d", out],
        "7zz": [seven_zip(), "x", "-p" + PASSWORD, "-y", "-bso0", "-bsp0", "-o" + out, archive],
    }
    # Each must give the same tree, byte for byte.
    for cmd in tools.values():
        run(cmd, out)
        subprocess.run(["diff", "-rq", src, out], check=True)
    times = {k: [] for k in tools}
    rss = {k: 0.0 for k in tools}
    for _ in range(runs):
        for key, cmd in tools.items():  # alternate, so all see the same conditions
            t, m = run(cmd, out)
            times[key].append(t)
            rss[key] = max(rss[key], m)
    shutil.rmtree(out, ignore_errors=True)
    median = {k: statistics.median(v) for k, v in times.items()}
    size = os.path.getsize(archive) / MiB
    print("%-6s archive %7.1f MiB  ours %6.2f s  unzip %6.2f s  7zz %6.2f s  "
          "ratio ours/unzip %.2f  ours/7zz %.2f  peak RSS ours %5.1f MiB  unzip %5.1f MiB  "
          "7zz %5.1f MiB"
          % (name, size, median["ours"], median["unzip"], median["7zz"],
             median["ours"] / median["unzip"], median["ours"] / median["7zz"],
             rss["ours"], rss["unzip"], rss["7zz"]), flush=True)


def bench_journal(setuptool, work, name, maker, runs):
    src, archive = prepare(work, name, maker)
    out = os.path.join(work, "out")
    plain = [setuptool, "unpack", "--password-file", password_file(work), archive, out]
    journal = plain[:4] + ["--journal"] + plain[4:]
    for where, prefill in (("new folder", None), ("over a release", src)):
        times = {"plain": [], "journal": []}
        for _ in range(runs):
            for key, cmd in (("plain", plain), ("journal", journal)):
                times[key].append(run(cmd, out, prefill)[0])
        subprocess.run(["diff", "-rq", src, out], check=True)
        a, b = statistics.median(times["plain"]), statistics.median(times["journal"])
        print("%-6s %-14s without journal %6.2f s  with %6.2f s  ratio with/without %.2f"
              % (name, where, a, b, b / a), flush=True)
    shutil.rmtree(out, ignore_errors=True)


def main():
    setuptool, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    os.makedirs(work, exist_ok=True)
    print("median of %d runs each" % runs)
    bench(setuptool, work, "mixed", make_mixed, runs)
    bench(setuptool, work, "big", make_big, runs)
    bench_journal(setuptool, work, "mixed", make_mixed, runs)


if __name__ == "__main__":
    main()
