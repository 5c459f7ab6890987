#!/usr/bin/env python3
"""Writes the program's .ico from the 32 x 32 character picture in
setup_icon.txt: make_icon.py SOURCE OUTPUT.

The icon holds the picture at 16, 24, 32, 48 and 256 pixels, so the
taskbar, Explorer's views and high-density screens each find their own size
instead of stretching one. Each size is the picture resampled by area (the
share of every source pixel that falls into a target pixel), so the
enlargements by whole factors stay sharp. The 256-pixel image is stored as
PNG, the others as 32-bit images with alpha and a matching mask.
"""
import struct
import sys
import zlib

SIZE = 32
SIZES = (16, 24, 32, 48, 256)
PNG_FROM = 256  # sizes from here on are stored as PNG
# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
TRANSPARENT = "."


def read_picture(path):
    with open(path, encoding="ascii") as f:
        rows = [line.rstrip("\n") for line in f if not line.startswith("#")]
    rows = [r for r in rows if r]
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        sys.exit(f"{path}: the picture must be {SIZE} rows of {SIZE} characters")
    for y, row in enumerate(rows):
        for ch in row:
            if ch != TRANSPARENT and ch.upper() not in "0123456789ABCDEF":
                sys.exit(f"{path}: row {y + 1}: unknown colour {ch!r}")
    return [[(0, 0, 0, 0) if ch == TRANSPARENT else PALETTE[int(ch, 16)] + (255,) for ch in row]
            for row in rows]


def overlaps(target, size):
    """For each target index: the source indices it covers, with their shares."""
    result = []
    for t in range(target):
        start, end = t * size / target, (t + 1) * size / target
        cover = []
        for s in range(int(start), min(size, int(end) + 1)):
            share = min(end, s + 1) - max(start, s)
            if share > 1e-9:
                cover.append((s, share))
        result.append(cover)
    return result


def resample(pixels, target):
    """Area-weighted average with premultiplied alpha; rows top first, RGBA."""
    spans = overlaps(target, SIZE)
    out = []
    for ys in spans:
        row = []
        for xs in spans:
            r = g = b = a = weight = 0.0
            for sy, wy in ys:
                for sx, wx in xs:
                    pr, pg, pb, pa = pixels[sy][sx]
                    w = wy * wx
                    r += pr * pa * w
                    g += pg * pa * w
                    b += pb * pa * w
                    a += pa * w
                    weight += w
            alpha = a / weight
            if a > 0:
                row.append((round(r / a), round(g / a), round(b / a), round(alpha)))
            else:
                row.append((0, 0, 0, 0))
        out.append(row)
    return out


def dib_image(pixels):
    """BITMAPINFOHEADER, BGRA rows bottom first, then the 1-bit mask."""
    size = len(pixels)
    colour = bytearray()
    mask = bytearray()
    mask_row = (size + 31) // 32 * 4
    for row in reversed(pixels):
        bits = 0
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
            bits = bits << 1 | (a == 0)
        bits <<= mask_row * 8 - size
        mask += bits.to_bytes(mask_row, "big")
    # The height counts colour bits and mask together.
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def png_image(pixels):
    size = len(pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py SOURCE OUTPUT")
    picture = read_picture(sys.argv[1])
    images = []
    for size in SIZES:
        pixels = resample(picture, size)
        images.append((size, png_image(pixels) if size >= PNG_FROM else dib_image(pixels)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        # A width or height of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as f:
        f.write(directory + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
