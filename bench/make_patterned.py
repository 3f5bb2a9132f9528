#!/usr/bin/python3
"""The mixed drawing of make_drawings.py big N, with dashes and pattern hatches.

Usage: /usr/bin/python3 bench/make_patterned.py N OUT.dxf

The same generator run (seed 1, same positions and sizes) as
`make_drawings.py big N`, then: every fourth entity has the DASHED line type
(ezdxf's 0.5 / -0.25 pattern), and every tenth entity (the first arc slot of
each ten, i % 10 == 4, so the texts stay) is a pattern hatch instead: a
square of side 8 filled with one family of dashed lines at 45 degrees
spaced so that 50 lines cross it. DXF R2000 (AC1015), $INSUNITS = mm.
"""
import math
import random
import sys

import ezdxf
from ezdxf.math import Vec3

SIDE = 8.0
LINES = 50


def make(n, path, seed=1):
    rnd = random.Random(seed)
    doc = ezdxf.new("R2000", setup=True)  # setup: DASHED among the standard line types
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    for i in range(8):
        doc.layers.add(f"L{i}", color=i + 1)
    size = math.sqrt(n) * 10.0
    # One family at 45 degrees whose lines lie SIDE * sqrt(2) / LINES apart
    # across the square's diagonal, dashed 0.4 on, 0.2 off.
    step = SIDE * math.sqrt(2) / LINES
    family = [[45.0, (0.0, 0.0), (-step / math.sqrt(2), step / math.sqrt(2)), [0.4, -0.2]]]
    for i in range(n):
        x = rnd.uniform(0, size)
        y = rnd.uniform(0, size)
        attribs = {"layer": f"L{i % 8}"}
        if i % 4 == 0:
            attribs["linetype"] = "DASHED"
        k = i % 10
        if k < 4:
            msp.add_line((x, y), (x + rnd.uniform(-10, 10), y + rnd.uniform(-10, 10)), dxfattribs=attribs)
        elif k < 6:
            r, a0, a1 = rnd.uniform(0.5, 5), rnd.uniform(0, 360), rnd.uniform(0, 360)
            if k == 4:
                h = msp.add_hatch(dxfattribs=attribs)
                h.set_pattern_fill("USER", definition=family)
                h.paths.add_polyline_path([(x, y), (x + SIDE, y), (x + SIDE, y + SIDE), (x, y + SIDE)],
                                          is_closed=True)
            else:
                msp.add_arc((x, y), r, a0, a1, dxfattribs=attribs)
        elif k < 8:
            msp.add_circle((x, y), rnd.uniform(0.5, 5), dxfattribs=attribs)
        elif k < 9:
            pts = [(x + rnd.uniform(-8, 8), y + rnd.uniform(-8, 8), 0, 0, rnd.choice((0, 0, 0.3)))
                   for _ in range(5)]
            msp.add_lwpolyline(pts, format="xyseb", dxfattribs=attribs)
        else:
            msp.add_text(f"T{i}", dxfattribs=dict(attribs, height=rnd.uniform(1, 3))).set_pos((x, y))
    doc.header["$EXTMIN"] = Vec3(-10, -10, 0)
    doc.header["$EXTMAX"] = Vec3(size + 10, size + 10, 0)
    doc.saveas(path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    make(int(sys.argv[1]), sys.argv[2])
