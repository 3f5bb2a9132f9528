#!/usr/bin/python3
"""The mixed drawing of make_drawings.py big N with a sheet of 4 viewports.

Usage: /usr/bin/python3 bench/make_layout_sheet.py MAKE_DRAWINGS.py N OUT.dxf

Model space is that of `make_drawings.py big N` (the script whose path is
given, run as a module). The layout "Sheet" is A3 landscape in millimetres
with four viewports in a 2 x 2 grid, each showing the whole of model space:
the worst case for a sheet of four views, as every entity lies in every view.
"""
import importlib.util
import math
import sys

import ezdxf


def main(make_drawings, n, path):
    spec = importlib.util.spec_from_file_location("make_drawings", make_drawings)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    size = math.sqrt(n) * 10.0
    original = ezdxf.document.Drawing.saveas

    def with_sheet(doc, out, *args, **kwargs):
        sheet = doc.layouts.new("Sheet")
        sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
        for cx in (105, 315):
            for cy in (74.25, 222.75):
                sheet.add_viewport(center=(cx, cy), size=(200, 140), view_center_point=(size / 2, size / 2),
                                   view_height=size * 1.05)
        return original(doc, out, *args, **kwargs)

    ezdxf.document.Drawing.saveas = with_sheet
    module.make_big(n, path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
