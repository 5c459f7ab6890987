#!/usr/bin/env python3
"""random-file.py PATH BYTES: a file of incompressible bytes, so its entry
takes a while to unpack."""
import os
import sys

path, size = sys.argv[1], int(sys.argv[2])
os.makedirs(os.path.dirname(path), exist_ok=True)
with open(path, "wb") as out:
    remaining = size
    while remaining:
        chunk = min(remaining, 1 << 20)
        out.write(os.urandom(chunk))
        remaining -= chunk
