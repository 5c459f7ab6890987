#!/usr/bin/env python3
"""graft-signature.py SIGNED OTHER OUT: OTHER, an archive of other content,
carrying SIGNED's signature comment: an archive swapped on the way by
someone who kept the publisher's signature. Sound in every other respect,
so only the signature check can stop it."""
import struct
import sys

COMMENT = 160
signed = open(sys.argv[1], "rb").read()
other = open(sys.argv[2], "rb").read()
# OTHER is fresh from setuptool pack: its end record is its last 22 bytes.
assert other[-22:-18] == b"PK\x05\x06" and other[-2:] == b"\0\0"
open(sys.argv[3], "wb").write(other[:-2] + struct.pack("<H", COMMENT) + signed[-COMMENT:])
