"""Writes the layout fixtures of the layout tests (run once with ezdxf; the
DXF files it writes are kept beside it).

sheets.dxf: model space holds a red square 0..100 on layer SQUARE, a green
cross on layer CROSS and a blue line far away (x 1000) on layer FAR.
  Layout "Sheet A" (tab 1): A4 landscape in millimetres, no margins; a
    title line on paper (layer TITLE) from (10, 10) to (287, 10); viewport 1
    at paper (80, 105), 100 x 100, showing model centre (50, 50) at 1:1
    (view height 100); viewport 2 at paper (220, 105), 100 x 100, showing
    model centre (50, 50), view height 200 (1:2), layer CROSS frozen in it.
  Layout "Sheet B" (tab 2): A4 portrait, one viewport clipped by a paper
    polyline triangle, and a paper circle.
"""
import ezdxf
from ezdxf.math import Vec2

doc = ezdxf.new("R2010", setup=False)
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
for name, color in (("SQUARE", 1), ("CROSS", 3), ("FAR", 5), ("TITLE", 7), ("VPORTS", 6)):
    doc.layers.add(name, color=color)
msp.add_lwpolyline([(0, 0), (100, 0), (100, 100), (0, 100)], close=True, dxfattribs={"layer": "SQUARE"})
msp.add_line((20, 50), (80, 50), dxfattribs={"layer": "CROSS"})
msp.add_line((50, 20), (50, 80), dxfattribs={"layer": "CROSS"})
msp.add_line((1000, 0), (1000, 100), dxfattribs={"layer": "FAR"})

a = doc.layouts.new("Sheet A")
a.page_setup(size=(297, 210), margins=(0, 0, 0, 0), units="mm")
a.add_line((10, 10), (287, 10), dxfattribs={"layer": "TITLE"})
v1 = a.add_viewport(center=(80, 105), size=(100, 100), view_center_point=(50, 50), view_height=100)
v1.dxf.layer = "VPORTS"
v2 = a.add_viewport(center=(220, 105), size=(100, 100), view_center_point=(50, 50), view_height=200)
v2.dxf.layer = "VPORTS"
v2.frozen_layers = ["CROSS"]

b = doc.layouts.new("Sheet B")
b.page_setup(size=(210, 297), margins=(0, 0, 0, 0), units="mm")
tri = b.add_lwpolyline([(5, 100), (205, 100), (105, 290)], close=True, dxfattribs={"layer": "TITLE"})
v3 = b.add_viewport(center=(105, 195), size=(200, 190), view_center_point=(50, 50), view_height=190)
v3.dxf.layer = "VPORTS"
v3.dxf.clipping_boundary_handle = tri.dxf.handle
v3.dxf.flags = v3.dxf.flags | 0x10000
b.add_circle((105, 50), 30, dxfattribs={"layer": "TITLE"})

# The first layout made by ezdxf.new stays empty ("Layout1"): it is removed
# so that the tab order above holds.
doc.layouts.delete("Layout1")
doc.saveas("sheets.dxf")
