#!/usr/bin/env python3
"""Writes a placeholder picture: an RGBA PNG of the given size filled with one colour inside
an ellipse (or a full rectangle with --rect), transparent outside.

usage: make_placeholder_png.py OUT.png WIDTH HEIGHT R G B [--rect]
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    out, w, h, r, g, b = sys.argv[1], *map(int, sys.argv[2:7])
    rect = "--rect" in sys.argv[7:]
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            dx = (x + 0.5 - w / 2) / (w / 2)
            dy = (y + 0.5 - h / 2) / (h / 2)
            inside = rect or dx * dx + dy * dy <= 1.0
            rows += bytes((r, g, b, 255 if inside else 0))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
