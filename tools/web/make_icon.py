#!/usr/bin/env python3
"""Draws the game's home-screen icon (a red tractor on a green field under a blue sky) as a PNG
of the given size, with nothing but the standard library: make_icon.py SIZE OUT.png"""
import struct
import sys
import zlib


def draw(n):
    px = [[(0, 0, 0)] * n for _ in range(n)]
    sky, field, rows = (124, 196, 232), (93, 155, 60), (70, 125, 45)
    red, dark, hub, glass = (200, 45, 35), (40, 40, 40), (230, 190, 60), (170, 220, 240)

    def box(x0, y0, x1, y1, c):
        for y in range(int(y0 * n), int(y1 * n)):
            for x in range(int(x0 * n), int(x1 * n)):
                px[y][x] = c

    def disc(cx, cy, r, c):
        for y in range(int((cy - r) * n), int((cy + r) * n) + 1):
            for x in range(int((cx - r) * n), int((cx + r) * n) + 1):
                if 0 <= x < n and 0 <= y < n and ((x + 0.5) / n - cx) ** 2 + ((y + 0.5) / n - cy) ** 2 <= r * r:
                    px[y][x] = c

    box(0, 0, 1, 0.62, sky)
    box(0, 0.62, 1, 1, field)
    for i in range(4):
        box(0, 0.68 + i * 0.085, 1, 0.70 + i * 0.085, rows)
    box(0.22, 0.46, 0.80, 0.64, red)    # body
    box(0.50, 0.26, 0.76, 0.48, red)    # cab
    box(0.54, 0.30, 0.72, 0.44, glass)  # window
    box(0.30, 0.36, 0.34, 0.46, dark)   # exhaust
    disc(0.64, 0.68, 0.17, dark)        # rear wheel
    disc(0.64, 0.68, 0.07, hub)
    disc(0.30, 0.72, 0.11, dark)        # front wheel
    disc(0.30, 0.72, 0.045, hub)
    return px


def png(px):
    n = len(px)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    size, out = int(sys.argv[1]), sys.argv[2]
    with open(out, "wb") as f:
        f.write(png(draw(size)))
