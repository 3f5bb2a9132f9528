#!/usr/bin/env python3
"""Draws the plug-in's 64 x 64 logo as an 8-bit (256-colour) bottom-up BMP.

The picture: a flat blueprint-blue tile with a faint drafting grid, a white
circle (a drawn arc) and a red wind vane crossing it, the way a plotted
CAD sheet looks at a glance. Run it again after changing the drawing:
    python3 scripts/make-logo.py resources/logo.bmp
"""
import math
import struct
import sys

SIZE = 64

# Palette: a 6 x 6 x 6 colour cube (216 entries) and 40 greys.
palette = []
for r in range(6):
    for g in range(6):
        for b in range(6):
            palette.append((r * 51, g * 51, b * 51))
for i in range(40):
    v = round(i * 255 / 39)
    palette.append((v, v, v))
assert len(palette) == 256


def nearest(rgb):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        d = sum((a - b) ** 2 for a, b in zip(rgb, p))
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def blend(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def coverage_line(px, py, x0, y0, x1, y1, half_width):
    """1 inside a segment of the given half width, fading over one pixel."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
    return max(0.0, min(1.0, half_width + 0.5 - d))


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    p = (px, py)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5          # y grows downwards here
    colour = (0, 51, 102)               # a cube colour: no banding
    if x % 8 == 0 or y % 8 == 0:       # drafting grid
        colour = blend(colour, (120, 170, 230), 0.35)
    r = math.hypot(cx - 32, cy - 32)   # the plotted circle
    colour = blend(colour, (255, 255, 255), max(0.0, min(1.0, 1.5 - abs(r - 22))))
    # The vane: a shaft from lower left to upper right, an arrow head and a tail fin.
    colour = blend(colour, (240, 240, 240), coverage_line(cx, cy, 12, 52, 48, 16, 1.2))
    if inside_triangle(cx, cy, (54, 10), (40, 16), (48, 24)):
        colour = (230, 40, 30)
    if inside_triangle(cx, cy, (12, 52), (8, 40), (20, 46)) or \
       inside_triangle(cx, cy, (12, 52), (18, 58), (24, 46)):
        colour = (250, 200, 40)
    return nearest(colour)


def main(path):
    rows = []
    for y in range(SIZE - 1, -1, -1):   # bottom-up
        rows.append(bytes(pixel(x, y) for x in range(SIZE)))
    pixels = b"".join(rows)             # 64 bytes per row: already 4-byte aligned
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(file_header + header + table + pixels)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/logo.bmp")
