#!/usr/bin/env python3
"""signed-archives.py SETUPTOOL PASSWORD OUT: the table of signed archives
that the signature checks are tested against, natively (OpenSSL) and under
Wine (CNG). Everything is made by setuptool itself: two key pairs
(key.pem/key.pub.pem, the one the tests trust, and other.pem), an archive
packed and signed for the name main.zip, and copies of it changed in one
place each. OUT/cases.txt lists each archive, the name it is checked for
(the name it is served under) and the verdict the check must give:
valid, not-signed, other-key or changed.

Besides the table: valid.sig.der, the signature of valid.zip in the DER
form that `openssl dgst -verify` reads, so that a standard tool can confirm
the layout."""
import os
import random
import shutil
import struct
import subprocess
import sys

from zipcraft import END_RECORD, SIGNATURE_COMMENT as COMMENT, data_start, largest_entry, with_comment

tool, password_file, out = sys.argv[1:4]


def run(*args):
    subprocess.run([tool, *args], check=True, stdout=subprocess.DEVNULL)


def path(name):
    return os.path.join(out, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def flipped(data, at):
    data = bytearray(data)
    data[at] ^= 0x01
    return data


def other_digit(data, at):
    """A hex digit changed: still a well-formed comment, so the
    cryptography, not the layout, has to notice."""
    data = bytearray(data)
    data[at] = ord("1") if data[at] == ord("0") else ord("0")
    return data


def der_integer(number):
    number = number.lstrip(b"\0") or b"\0"
    if number[0] & 0x80:
        number = b"\0" + number
    return b"\x02" + bytes([len(number)]) + number


shutil.rmtree(out, ignore_errors=True)
os.makedirs(path("content/bin"))
with open(path("content/LEESMIJ.TXT"), "w") as f:
    f.write("Molvenar bestelprogramma\r\n")
# More than one piece of the hash's reading, and not a round number of them.
with open(path("content/bin/groot.bin"), "wb") as f:
    f.write(random.Random(11).randbytes(1_500_000))
run("keygen", path("key.pem"), path("key.pub.pem"))
run("keygen", path("other.pem"), path("other.pub.pem"))
run("pack", "--password-file", password_file, path("unsigned.zip"), path("content"))
shutil.copy(path("unsigned.zip"), path("valid.zip"))
run("sign", "--key", path("key.pem"), "--name", "main.zip", path("valid.zip"))
# Signing again replaces the signature instead of adding one.
shutil.copy(path("valid.zip"), path("resigned.zip"))
run("sign", "--key", path("key.pem"), "--name", "main.zip", path("resigned.zip"))
shutil.copy(path("valid.zip"), path("other-key.zip"))
run("sign", "--key", path("other.pem"), "--name", "main.zip", path("other-key.zip"))
# Without --name the file's own name is the one signed for.
shutil.copy(path("unsigned.zip"), path("upgrade.zip"))
run("sign", "--key", path("key.pem"), path("upgrade.zip"))

with open(path("valid.zip"), "rb") as f:
    valid = f.read()
end = len(valid) - COMMENT - END_RECORD
directory = struct.unpack_from("<I", valid, end + 16)[0]
biggest = largest_entry(path("valid.zip"))
data_middle = data_start(valid, biggest) + biggest.compress_size // 2
signature_at = len(valid) - 128
key_id_at = signature_at - 17
not_hex = bytearray(valid)
not_hex[signature_at + 7] = ord("G")
text = b"Molvenar bestelprogramma, versie 2".ljust(COMMENT, b".")
# The first layout's mark: its signatures did not cover the name.
first_mark = bytearray(valid)
first_mark[len(valid) - COMMENT + 13] = ord("1")
assert first_mark[-COMMENT:].startswith(b"MOLVENAR-SIG-1 ")

# Each file is checked as main.zip unless a name is given.
cases = {
    "valid.zip": "valid",
    ("valid.zip", "upgrade.zip"): "changed",  # main.zip served as upgrade.zip
    ("valid.zip", "data.zip"): "changed",
    ("upgrade.zip", "upgrade.zip"): "valid",
    ("upgrade.zip", "main.zip"): "changed",  # an old upgrade.zip served as main.zip
    "resigned.zip": "valid",
    "unsigned.zip": "not-signed",  # no comment at all
    "other-key.zip": "other-key",
    "first-mark.zip": ("not-signed", first_mark),
    "data-flipped.zip": ("changed", flipped(valid, data_middle)),
    "local-header-flipped.zip": ("changed", flipped(valid, 14)),
    "directory-flipped.zip": ("changed", flipped(valid, directory + 16)),
    "end-record-flipped.zip": ("changed", flipped(valid, end + 8)),
    "signature-changed.zip": ("changed", other_digit(valid, signature_at + 5)),
    "signature-last-digit.zip": ("changed", other_digit(valid, len(valid) - 1)),
    "signature-not-hex.zip": ("not-signed", not_hex),
    "key-id-changed.zip": ("other-key", other_digit(valid, key_id_at + 3)),
    "comment-length-flipped.zip": ("not-signed", flipped(valid, end + 20)),
    "text-comment.zip": ("not-signed", with_comment(valid, b"Molvenar bestelprogramma")),
    "text-comment-160.zip": ("not-signed", with_comment(valid, text)),
    "appended-byte.zip": ("not-signed", valid + b"\0"),
    "truncated.zip": ("not-signed", valid[:-1]),
    "empty.zip": ("not-signed", b""),
}
with open(path("cases.txt"), "w") as f:
    for name, case in cases.items():
        name, served = name if isinstance(name, tuple) else (name, "main.zip")
        if isinstance(case, tuple):
            case, data = case
            write(name, data)
        f.write("%s %s %s\n" % (name, served, case))

signature = bytes.fromhex(valid[-128:].decode())
body = der_integer(signature[:32]) + der_integer(signature[32:])
write("valid.sig.der", b"\x30" + bytes([len(body)]) + body)
