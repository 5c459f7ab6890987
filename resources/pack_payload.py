#!/usr/bin/env python3
"""pack_payload.py IN OUT: IN packed as platform/base/packed_bytes.h reads
it back: its length in four bytes, least significant first, then IN in
zlib's format at the strongest level."""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
with open(sys.argv[2], "wb") as out:
    out.write(struct.pack("<I", len(data)) + zlib.compress(data, 9))
