#!/usr/bin/env python3
"""Writes the on-screen control pictures (white shapes on transparent, 128 x 128 PNGs) into
content/sprites. Standard library only: python3 tools/spritegen/spritegen.py"""

import math
import os
import struct
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
N = 128


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def draw(inside):
    """inside(x, y) -> coverage 0..1 for x, y in -1..1 (y up); 4x4 supersampled."""
    rows = []
    for j in range(N):
        row = []
        for i in range(N):
            cov = 0.0
            for sj in range(4):
                for si in range(4):
                    x = ((i + (si + 0.5) / 4) / N) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / 4) / N) * 2
                    cov += inside(x, y)
            a = int(255 * min(1.0, cov / 16))
            row += [255, 255, 255, a]
        rows.append(row)
    return rows


def circle(cx, cy, r):
    return lambda x, y: 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else 0.0


def rect(x0, y0, x1, y1):
    return lambda x, y: 1.0 if x0 <= x <= x1 and y0 <= y <= y1 else 0.0


def union(*fs):
    return lambda x, y: max(f(x, y) for f in fs)


def minus(a, b):
    return lambda x, y: a(x, y) * (1 - b(x, y))


def tri(p, q, r):
    def f(x, y):
        def side(a, b):
            return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])
        s1, s2, s3 = side(p, q), side(q, r), side(r, p)
        return 1.0 if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0) else 0.0
    return f


SPRITES = {
    "joystickRing": minus(circle(0, 0, 0.95), circle(0, 0, 0.8)),
    "joystickKnob": circle(0, 0, 0.9),
    "dot": circle(0, 0, 0.5),
    "ring": minus(circle(0, 0, 0.9), circle(0, 0, 0.75)),
    # a standing and a crouching figure
    "stand": union(circle(0, 0.62, 0.22), rect(-0.22, -0.35, 0.22, 0.36), rect(-0.2, -0.9, -0.05, -0.35),
                   rect(0.05, -0.9, 0.2, -0.35)),
    "crouch": union(circle(0.15, 0.2, 0.22), rect(-0.35, -0.45, 0.3, -0.02), rect(-0.4, -0.85, 0.35, -0.6)),
    "options": union(rect(-0.7, 0.35, 0.7, 0.5), rect(-0.7, -0.08, 0.7, 0.08), rect(-0.7, -0.5, 0.7, -0.35)),
    # an eye: hide
    "hide": minus(union(circle(0, -0.55, 0.95)), union(circle(0, 0.55, 0.95), circle(0, 0, 0.18))),
    # the eye opened again: come out of hiding
    "unhide": minus(union(circle(0, -0.3, 0.75), circle(0, 0.3, 0.75)), circle(0, 0, 0.25)),
    "drop": union(rect(-0.15, -0.1, 0.15, 0.8), tri((-0.6, -0.1), (0.6, -0.1), (0, -0.8))),
    "pickup": union(rect(-0.15, -0.8, 0.15, 0.1), tri((-0.6, 0.1), (0.6, 0.1), (0, 0.8))),
    "open": minus(rect(-0.5, -0.85, 0.5, 0.85), union(rect(-0.38, -0.73, 0.38, 0.73))),
    "trap": union(*[tri((-0.9 + 0.36 * k, 0.0), (-0.72 + 0.36 * k, 0.6), (-0.54 + 0.36 * k, 0.0)) for k in range(5)],
                  *[tri((-0.9 + 0.36 * k, -0.1), (-0.72 + 0.36 * k, -0.7), (-0.54 + 0.36 * k, -0.1)) for k in range(5)]),
    "bar": rect(-1, -1, 1, 1),
    # the maker's logo (a keyhole in a ring) and its smeared frame for the splash
    "logo": union(minus(circle(0, 0, 0.95), circle(0, 0, 0.8)), circle(0, 0.2, 0.25),
                  tri((-0.22, -0.55), (0.22, -0.55), (0, 0.15))),
    "logoSmeared": union(minus(circle(0.08, 0, 0.95), circle(-0.05, 0, 0.78)), circle(0.12, 0.15, 0.3),
                         tri((-0.3, -0.6), (0.35, -0.5), (0.05, 0.1)), rect(-0.9, -0.08, 0.9, 0.02)),
    # a tick for the option toggles, a closed and an open bear trap for the menu
    "check": union(tri((-0.75, 0.05), (-0.5, 0.3), (-0.15, -0.65)), tri((-0.15, -0.65), (0.55, 0.8), (0.8, 0.55)),
                   tri((-0.15, -0.65), (-0.35, -0.35), (0.8, 0.55))),
    "trapShut": union(rect(-0.9, -0.15, 0.9, 0.15), *[tri((-0.85 + 0.34 * k, 0.1), (-0.68 + 0.34 * k, 0.45),
                                                           (-0.51 + 0.34 * k, 0.1)) for k in range(5)]),
}


def main():
    out = os.path.join(ROOT, "content", "sprites")
    os.makedirs(out, exist_ok=True)
    for name, shape in sorted(SPRITES.items()):
        png(os.path.join(out, name + ".png"), draw(shape))
    print("wrote %d sprites into %s" % (len(SPRITES), out))


if __name__ == "__main__":
    main()
