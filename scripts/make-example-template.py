#!/usr/bin/python3
"""Writes examples/templates/gusset.dxf: a part drawing as a design office
sends it, for the example job. Written with Debian's python3-ezdxf (the
deps script installs it), so it is a drawing of another program's making.

The outline is drawn in pieces that only meet end to end (lines, a rounded
corner as an arc, a curved edge as a spline), the holes are one block placed
three times on their own layer, and a bend line marks the part.

    /usr/bin/python3 scripts/make-example-template.py [OUTPUT]
"""

import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else "examples/templates/gusset.dxf"
doc = ezdxf.new("R2000")
doc.header["$INSUNITS"] = 4  # millimetres
doc.header["$MEASUREMENT"] = 1
for name, colour in (("CUT", 7), ("HOLES", 4), ("BEND", 6)):
    doc.layers.add(name, color=colour)

hole = doc.blocks.new("HOLE_D9")
hole.add_circle((0, 0), 4.5)

msp = doc.modelspace()
cut = {"layer": "CUT"}
msp.add_line((0, 0), (120, 0), dxfattribs=cut)
msp.add_line((120, 0), (120, 15), dxfattribs=cut)
msp.add_open_spline([(120, 15), (90, 30), (40, 55), (15, 80)], degree=3, dxfattribs=cut)
msp.add_line((15, 80), (10, 80), dxfattribs=cut)
msp.add_arc((10, 70), 10, 90, 180, dxfattribs=cut)
msp.add_line((0, 70), (0, 0), dxfattribs=cut)
for x, y in ((15, 15), (95, 10), (12, 58)):
    msp.add_blockref("HOLE_D9", (x, y), dxfattribs={"layer": "HOLES"})
msp.add_line((30, 5), (30, 45), dxfattribs={"layer": "BEND"})
doc.saveas(out)
